#pragma once
// Copying stored items out of the program file into temporary files whose
// extension makes the platform pick the right decoder or player.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace gs::payload {

// Copied through one buffer of this size, so large videos need few system
// calls and are never held whole in memory.
inline constexpr std::int64_t kExtractBlock = 524288;

// Copies `size` bytes of `source` from `offset` into `dest`, which is
// created anew (an existing file is replaced). A size of 0 means the length
// of the whole source file. A read past the end of the source is an error;
// both files are closed on every path and errors reach the caller as
// platform::FileError.
void ExtractEntry(platform::FileSystem& files, const std::string& source, const std::string& dest,
                  std::int32_t offset, std::int32_t size);

// Deletes temporary copies on a best-effort basis. A copy that cannot be
// deleted now (a virus scanner or a media device still holds it for a
// moment) never changes what the show does next: it is remembered and tried
// again later, at the latest when the program ends.
class TempFiles {
 public:
  explicit TempFiles(platform::FileSystem& files) : files_(files) {}
  TempFiles(const TempFiles&) = delete;
  TempFiles& operator=(const TempFiles&) = delete;

  platform::FileSystem& Files() { return files_; }
  void Delete(const std::string& path) noexcept;
  // Tries every remembered file again; those that still fail stay listed.
  void RetryLeftovers() noexcept;
  const std::vector<std::string>& Leftovers() const { return leftovers_; }

 private:
  platform::FileSystem& files_;
  std::vector<std::string> leftovers_;
};

// The one owner of a temporary copy of a stored item: the copy is deleted
// when the owner goes, on every path, unless it was released to a user that
// outlives the owner (a media device still playing it), which deletes it
// itself.
class TempCopy {
 public:
  TempCopy() = default;
  TempCopy(TempFiles& temp, std::string path) : temp_(&temp), path_(std::move(path)) {}
  TempCopy(TempCopy&& other) noexcept;
  TempCopy& operator=(TempCopy&& other) noexcept;
  ~TempCopy() { Delete(); }

  // Copies the item (as ExtractEntry) into `dest`, owned from the start.
  static TempCopy Extract(TempFiles& temp, const std::string& source, std::string dest,
                          std::int32_t offset, std::int32_t size);

  const std::string& Path() const { return path_; }
  // Gives up ownership; the caller now deletes the file.
  std::string Release() { return std::exchange(path_, std::string()); }
  // Deletes the copy now, as TempFiles::Delete does.
  void Delete() noexcept;

 private:
  TempFiles* temp_ = nullptr;
  std::string path_;
};

// The fixed temporary names, all in TempFolder. The extension comes from the
// payload, so only a dot followed by letters and digits (or nothing) is
// accepted; anything else could leave the folder and throws PayloadError.
std::string ImageTempName(const std::string& ext);       // "SSIMG" + Ext
std::string MelodyTempName(const std::string& ext);      // "SSSND" + Ext
std::string BackgroundTempName(const std::string& ext);  // "SSBG" + BackgroundExt
std::string WallpaperTempName(const std::string& ext);   // "SSWIMG" + Ext
inline constexpr char kPreviewTempName[] = "SSIMG.BMP";
inline constexpr char kDataTempName[] = "SSDATA.DAT";

}  // namespace gs::payload

/*
 * Copies a byte range of the program file into a temporary file and sees to it that the file is
 * deleted again. TempCopy holds one path and hands it to TempFiles, which keeps the paths it could
 * not delete for RetryLeftovers(). An empty path means nothing is owned, so moving, releasing and
 * deleting all clear it. The TempFiles object must outlive the copies that point to it.
 */
#include "payload/extract.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "payload/format.h"

namespace gs::payload {
namespace {

std::string TempName(const char* stem, const std::string& ext) {
  bool safe = ext.empty() || (ext[0] == '.' && ext.size() <= kExtSize);
  for (std::size_t i = 1; safe && i < ext.size(); ++i) {
    const char c = ext[i];
    safe = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  }
  if (!safe) throw PayloadError("the stored extension is not a plain file-name extension");
  return stem + ext;
}

}  // namespace

void ExtractEntry(platform::FileSystem& files, const std::string& source, const std::string& dest,
                  std::int32_t offset, std::int32_t size) {
  // Tested before CreateReplacing, so a negative size leaves an existing `dest` alone.
  if (size < 0) throw platform::FileError("negative size " + std::to_string(size) + " for '" + dest + "'");
  auto in = files.OpenRead(source);
  auto out = files.CreateReplacing(dest);
  const std::int64_t count = size == 0 ? in->Size() : size;
  in->Seek(offset);
  platform::CopyBytes(*in, *out, count, kExtractBlock);
  // On an exception above, both files are closed by their destructors.
  in->Close();
  out->Close();
}

void TempFiles::Delete(const std::string& path) noexcept {
  try {
    files_.DeleteIfExists(path);
    std::erase(leftovers_, path);
  } catch (...) {
    if (std::find(leftovers_.begin(), leftovers_.end(), path) == leftovers_.end()) {
      // push_back may run out of memory, and an exception leaving this noexcept function would end
      // the program; the path is then forgotten.
      try {
        leftovers_.push_back(path);
      } catch (...) {
      }
    }
  }
}

void TempFiles::RetryLeftovers() noexcept {
  // Delete() changes leftovers_, so the loop walks a list moved out of it; paths that fail again
  // are put back.
  const std::vector<std::string> again = std::move(leftovers_);
  leftovers_.clear();
  for (const std::string& path : again) Delete(path);
}

// A moved-from string need not be empty, so exchange() clears it; otherwise both objects could
// delete the same file.
TempCopy::TempCopy(TempCopy&& other) noexcept
    : temp_(other.temp_), path_(std::exchange(other.path_, std::string())) {}

TempCopy& TempCopy::operator=(TempCopy&& other) noexcept {
  if (this != &other) {
    // The old file goes first, so the two objects must not hold the same path: that would delete
    // the file being taken over.
    Delete();
    temp_ = other.temp_;
    path_ = std::exchange(other.path_, std::string());
  }
  return *this;
}

TempCopy TempCopy::Extract(TempFiles& temp, const std::string& source, std::string dest, std::int32_t offset,
                           std::int32_t size) {
  // Owned before the first byte is written, so a copy that fails half-way
  // goes too.
  TempCopy copy(temp, std::move(dest));
  ExtractEntry(temp.Files(), source, copy.path_, offset, size);
  return copy;
}

void TempCopy::Delete() noexcept {
  if (path_.empty() || temp_ == nullptr) return;
  temp_->Delete(std::exchange(path_, std::string()));
}

std::string ImageTempName(const std::string& ext) { return TempName("SSIMG", ext); }
std::string MelodyTempName(const std::string& ext) { return TempName("SSSND", ext); }
std::string BackgroundTempName(const std::string& ext) { return TempName("SSBG", ext); }
std::string WallpaperTempName(const std::string& ext) { return TempName("SSWIMG", ext); }

}  // namespace gs::payload

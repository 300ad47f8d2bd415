#include "payload/extract.h"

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

TempCopy::TempCopy(TempCopy&& other) noexcept
    : files_(other.files_), path_(std::exchange(other.path_, std::string())) {}

TempCopy& TempCopy::operator=(TempCopy&& other) noexcept {
  if (this != &other) {
    Delete();
    files_ = other.files_;
    path_ = std::exchange(other.path_, std::string());
  }
  return *this;
}

TempCopy TempCopy::Extract(platform::FileSystem& files, const std::string& source, std::string dest,
                           std::int32_t offset, std::int32_t size) {
  // Owned before the first byte is written, so a copy that fails half-way
  // goes too.
  TempCopy copy(files, std::move(dest));
  ExtractEntry(files, source, copy.path_, offset, size);
  return copy;
}

void TempCopy::Delete() noexcept {
  if (path_.empty() || files_ == nullptr) return;
  const std::string path = std::exchange(path_, std::string());
  try {
    files_->DeleteIfExists(path);
  } catch (...) {
    // Deleting a temporary copy is best effort: a file still held by a
    // scanner or a device must not change what the show does next.
  }
}

std::string ImageTempName(const std::string& ext) { return TempName("SSIMG", ext); }
std::string MelodyTempName(const std::string& ext) { return TempName("SSSND", ext); }
std::string BackgroundTempName(const std::string& ext) { return TempName("SSBG", ext); }
std::string WallpaperTempName(const std::string& ext) { return TempName("SSWIMG", ext); }

}  // namespace gs::payload

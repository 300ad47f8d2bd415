#include "payload/extract.h"

#include <algorithm>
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
  std::int64_t left = size == 0 ? in->Size() : size;
  in->Seek(offset);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kExtractBlock));
  while (left > 0) {
    const std::int64_t n = std::min(left, kExtractBlock);
    left -= n;
    std::span<std::uint8_t> block(buffer.data(), static_cast<std::size_t>(n));
    in->Read(block);
    out->Write(block);
  }
  // On an exception above, both files are closed by their destructors.
  in->Close();
  out->Close();
}

std::string ImageTempName(const std::string& ext) { return TempName("SSIMG", ext); }
std::string MelodyTempName(const std::string& ext) { return TempName("SSSND", ext); }
std::string BackgroundTempName(const std::string& ext) { return TempName("SSBG", ext); }
std::string WallpaperTempName(const std::string& ext) { return TempName("SSWIMG", ext); }

}  // namespace gs::payload

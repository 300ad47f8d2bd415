/*
 * Serves reads from a fixed window of a file, whose bounds the constructor settles once and every
 * later read is checked against, and normalises extensions.
 */
#include "authoring/source.h"

#include <stdexcept>

namespace gs::authoring {

RangeSource::RangeSource(platform::FileSystem& files, std::string path, std::int64_t offset, std::int64_t size)
    : files_(files), path_(std::move(path)), offset_(offset) {
  const std::int64_t length = files_.OpenRead(path_)->Size();
  // Subtracting cannot overflow as offset + size could: in a 100-byte file, offset 40 leaves at
  // most 60.
  if (offset < 0 || offset > length || (size >= 0 && size > length - offset))
    throw platform::FileError("'" + path_ + "' is shorter than the part to read from it");
  size_ = size >= 0 ? size : length - offset;
}

void RangeSource::ReadAt(std::int64_t position, std::span<std::uint8_t> into) {
  // At position == size_ only an empty read passes.
  if (position < 0 || position > size_ || static_cast<std::int64_t>(into.size()) > size_ - position)
    throw platform::FileError("read outside '" + path_ + "'");
  if (into.empty()) return;
  auto file = files_.OpenRead(path_);
  file->Seek(offset_ + position);
  file->Read(into);
}

std::vector<std::uint8_t> RangeSource::ReadAll() {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size_));
  ReadAt(0, bytes);
  return bytes;
}

std::string LowerExtension(const std::string& text, bool is_path) {
  std::string ext = is_path ? platform::FileExtension(text) : text;
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  // Only ASCII letters change, whatever the locale: ".JPG" gives "jpg".
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext;
}

}  // namespace gs::authoring

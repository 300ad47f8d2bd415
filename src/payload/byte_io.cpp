/*
 * Checks the whole requested range before copying, so a range outside the memory or file throws
 * PayloadError and leaves `into` unchanged.
 */
#include "payload/byte_io.h"

#include <algorithm>
#include <string>

#include "payload/format.h"

namespace gs::payload {

void MemorySource::ReadAt(std::int64_t position, std::span<std::uint8_t> into) {
  const auto size = static_cast<std::int64_t>(bytes_.size());
  // Subtracting from the size cannot overflow, as position plus length could. Of 10 bytes, 4 at 6
  // pass and 4 at 7 throw; an empty read at 10 passes.
  if (position < 0 || position > size || static_cast<std::int64_t>(into.size()) > size - position)
    throw PayloadError("read of " + std::to_string(into.size()) + " bytes at " +
                       std::to_string(position) + " goes past the end of the data");
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position), into.size(), into.begin());
}

// file_ is declared before size_, so it already holds the file when Size() is called.
FileSource::FileSource(std::unique_ptr<platform::InputFile> file)
    : file_(std::move(file)), size_(file_->Size()) {}

void FileSource::ReadAt(std::int64_t position, std::span<std::uint8_t> into) {
  if (position < 0 || position > size_ || static_cast<std::int64_t>(into.size()) > size_ - position)
    throw PayloadError("read of " + std::to_string(into.size()) + " bytes at " +
                       std::to_string(position) + " goes past the end of the file");
  file_->Seek(position);
  file_->Read(into);
}

}  // namespace gs::payload

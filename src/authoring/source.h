#pragma once
// A file, or a byte range of one, as a payload source. The file is opened
// for each read, so that a build of many pictures holds no descriptor per
// picture, and an item read from the saver being replaced stays readable
// until the new one is renamed over it.
#include <cstdint>
#include <string>
#include <vector>

#include "payload/byte_io.h"
#include "platform/files.h"

namespace gs::authoring {

class RangeSource : public payload::ByteSource {
 public:
  // size < 0: to the end of the file. platform::FileError when the file
  // cannot be opened or is shorter than the range.
  RangeSource(platform::FileSystem& files, std::string path, std::int64_t offset = 0, std::int64_t size = -1);
  std::int64_t Size() override { return size_; }
  void ReadAt(std::int64_t position, std::span<std::uint8_t> into) override;
  std::vector<std::uint8_t> ReadAll();

 private:
  platform::FileSystem& files_;
  std::string path_;
  std::int64_t offset_;
  std::int64_t size_;
};

// The extension of `path` without its dot, in lower case.
std::string LowerExtension(const std::string& ext_or_path, bool is_path);

}  // namespace gs::authoring

#include "platform/files.h"

#include <algorithm>

namespace gs::platform {

std::vector<std::uint8_t> ReadWholeFile(FileSystem& files, const std::string& path, std::int64_t max_bytes) {
  auto in = files.OpenRead(path);
  const std::int64_t size = in->Size();
  if (size < 0 || size > max_bytes) throw FileError("'" + path + "' is too large");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in->Read(bytes);
  in->Close();
  return bytes;
}

void CopyFile(FileSystem& files, const std::string& from, const std::string& to) {
  // One block at a time: a video may be larger than the memory we want.
  constexpr std::int64_t kBlock = 1 << 19;
  auto in = files.OpenRead(from);
  auto out = files.CreateReplacing(to);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kBlock));
  for (std::int64_t left = in->Size(); left > 0;) {
    const auto n = static_cast<std::size_t>(std::min(left, kBlock));
    in->Read(std::span(buffer).first(n));
    out->Write(std::span(buffer).first(n));
    left -= static_cast<std::int64_t>(n);
  }
  out->Close();
  in->Close();
}

}  // namespace gs::platform

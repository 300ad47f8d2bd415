#include "platform/files.h"

#include <algorithm>
#include <string_view>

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

void CopyBytes(InputFile& in, OutputFile& out, std::int64_t count, std::int64_t block) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::clamp<std::int64_t>(count, 1, block)));
  for (std::int64_t left = count; left > 0;) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
    in.Read(std::span(buffer).first(n));
    out.Write(std::span(buffer).first(n));
    left -= static_cast<std::int64_t>(n);
  }
}

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
#else
constexpr char kSeparator = '/';
bool IsSeparator(char c) { return c == '/'; }
#endif

}  // namespace

std::string FileExtension(const std::string& path) {
  std::size_t start = path.size();
  while (start > 0 && !IsSeparator(path[start - 1])) --start;
  const std::string_view name = std::string_view(path).substr(start);
  if (name == "..") return {};
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return std::string(name.substr(dot));
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || IsSeparator(folder.back())) return folder + name;
  return folder + kSeparator + name;
}

void CopyFile(FileSystem& files, const std::string& from, const std::string& to) {
  auto in = files.OpenRead(from);
  auto out = files.CreateReplacing(to);
  CopyBytes(*in, *out, in->Size());
  out->Close();
  in->Close();
}

}  // namespace gs::platform

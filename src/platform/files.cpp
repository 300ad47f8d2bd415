/*
 * Copies and reads whole files through the FileSystem interface and splits and joins path text.
 * CopyFile opens both ends and leaves the transfer to CopyBytes, which advances both streams from
 * where they stand. Failures travel as exceptions, so the unique_ptr handles release the files on
 * early exit.
 */
#include "platform/files.h"

#include <algorithm>
#include <string_view>

namespace gs::platform {

std::vector<std::uint8_t> ReadWholeFile(FileSystem& files, const std::string& path, std::int64_t max_bytes) {
  auto in = files.OpenRead(path);
  const std::int64_t size = in->Size();
  // Checked before the allocation: a negative size cast to size_t would become enormous.
  if (size < 0 || size > max_bytes) throw FileError("'" + path + "' is too large");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in->Read(bytes);
  in->Close();
  return bytes;
}

void CopyBytes(InputFile& in, OutputFile& out, std::int64_t count, std::int64_t block) {
  // A count of 0 still gets a one-byte buffer but copies nothing; `block` must be at least 1, as
  // clamp needs ordered bounds. With the default block, 1,200,000 bytes go as 524,288, 524,288 and
  // 151,424.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::clamp<std::int64_t>(count, 1, block)));
  for (std::int64_t left = count; left > 0;) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
    in.Read(std::span(buffer).first(n));
    out.Write(std::span(buffer).first(n));
    left -= static_cast<std::int64_t>(n);
  }
}

void CopyFile(FileSystem& files, const std::string& from, const std::string& to) {
  auto in = files.OpenRead(from);
  auto out = files.CreateReplacing(to);
  CopyBytes(*in, *out, in->Size());
  // Closed explicitly so that a failed final flush throws.
  out->Close();
  in->Close();
}

namespace {

#ifdef _WIN32
constexpr char kPreferredSeparator = '\\';
#else
constexpr char kPreferredSeparator = '/';
#endif

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

}  // namespace

std::string FileExtension(std::string_view path) {
  // Stopping at the last separator keeps a dot in a folder name, as in "a.b/c", from counting.
  std::size_t start = path.size();
  while (start > 0 && !IsSeparator(path[start - 1])) --start;
  const std::string_view name = path.substr(start);
  if (name == "." || name == "..") return {};
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return std::string(name.substr(dot));
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && !IsSeparator(out.back())) out += kPreferredSeparator;
  out += name;
  return out;
}

}  // namespace gs::platform

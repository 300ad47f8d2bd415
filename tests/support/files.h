#pragma once
// Real files for tests that check what ends up on disk: whole files read
// and bitmap files written or read back. Failures throw, naming the file.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "imaging/bmp.h"

namespace gs::support {

inline std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  return bytes;
}

inline gfx::Bitmap ReadBmpFile(const std::string& path) { return imaging::DecodeBmp(ReadFileBytes(path)); }

inline void WriteBmpFile(const std::string& path, const gfx::Bitmap& bitmap) {
  const std::vector<std::uint8_t> bytes = imaging::EncodeBmp24(bitmap);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace gs::support

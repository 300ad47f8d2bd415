#pragma once
// Files for the document's tests, made in a private folder that goes with
// the fixture: pictures as bitmap files of one colour, a short WAV melody,
// a video that is only its signature, and a player program.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "imaging/bmp.h"
#include "support/files.h"

namespace gs::studio::testing {

using Bytes = std::vector<std::uint8_t>;

class TempDir {
 public:
  TempDir() {
    // A new folder of a random name: create_directory says whether it was
    // this call that made it, so two test programs never share one.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const auto candidate = std::filesystem::temp_directory_path() / ("gs-studio-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) {
        path_ = candidate;
        return;
      }
    }
    throw std::runtime_error("cannot make a temporary folder");
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline Bytes ReadFile(const std::string& path) { return support::ReadFileBytes(path); }

inline Bytes ReadRange(const std::string& path, std::int64_t offset, std::int64_t size) {
  const Bytes all = ReadFile(path);
  if (size < 0) size = static_cast<std::int64_t>(all.size()) - offset;
  const auto from = static_cast<std::ptrdiff_t>(offset);
  return Bytes(all.begin() + from, all.begin() + from + static_cast<std::ptrdiff_t>(size));
}

// A bitmap file of one colour.
inline Bytes Bmp(int width, int height, gfx::Pixel colour) {
  gfx::Bitmap b(width, height);
  b.Fill(colour);
  return imaging::EncodeBmp24(b);
}

// A PCM WAV of `samples` 8-bit mono samples at 8 kHz.
inline Bytes Wav(std::uint32_t samples = 800) {
  Bytes out;
  out.reserve(44 + samples);
  auto put = [&](const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
  };
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  put("RIFF");
  u32(36 + samples);
  put("WAVE");
  put("fmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(8000);
  u16(1);
  u16(8);
  put("data");
  u32(samples);
  for (std::uint32_t i = 0; i < samples; ++i) out.push_back(static_cast<std::uint8_t>(128 + (i % 16) * 4));
  return out;
}

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace gs::studio::testing

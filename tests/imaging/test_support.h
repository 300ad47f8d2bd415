/*
 * Loads test files and checks decoded pictures against tables of expected values. The comparison
 * helpers return an AssertionResult instead of failing by themselves, so a test wraps them in
 * EXPECT_TRUE or ASSERT_TRUE and the message names the first pixel that differs. The loader and
 * the prefix check report failures directly and let the test go on.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "imaging/picture.h"

namespace gs::imaging::test {

// A file that cannot be opened is a non-fatal failure: the caller still gets a vector, an empty
// one.
inline std::vector<std::uint8_t> DataFile(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(GS_IMAGING_TEST_DATA) / name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot open " << path.string();
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One case of a table of damaged files.
struct NamedBytes {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

// Test names and failure messages show the case name, not its bytes.
inline void PrintTo(const NamedBytes& c, std::ostream* os) { *os << '"' << c.name << '"'; }

// Rows of 0x00RRGGBB values, top row first.
using Rows = std::vector<std::vector<gfx::Pixel>>;

inline ::testing::AssertionResult PixelsAre(const gfx::Bitmap& bitmap, const Rows& rows) {
  // The width comes from the first row alone, so all rows must be equally long. No rows at all
  // means an expected size of 0 x 0.
  const int h = static_cast<int>(rows.size()), w = h ? static_cast<int>(rows[0].size()) : 0;
  if (bitmap.Width() != w || bitmap.Height() != h)
    return ::testing::AssertionFailure() << "size " << bitmap.Width() << "x" << bitmap.Height() << ", expected "
                                         << w << "x" << h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (bitmap.At(x, y) != rows[y][x])
        return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << std::hex
                                             << bitmap.At(x, y) << ", expected " << rows[y][x];
  return ::testing::AssertionSuccess();
}

// Visits only the positions listed in `rows` and does not compare sizes, so check the size
// separately, for instance with PixelsAre.
inline ::testing::AssertionResult AlphaIs(const Picture& picture, const std::vector<std::vector<int>>& rows) {
  for (int y = 0; y < static_cast<int>(rows.size()); ++y)
    for (int x = 0; x < static_cast<int>(rows[y].size()); ++x)
      if (picture.Alpha(x, y) != rows[y][x])
        return ::testing::AssertionFailure() << "alpha (" << x << "," << y << ") is " << int{picture.Alpha(x, y)}
                                             << ", expected " << rows[y][x];
  return ::testing::AssertionSuccess();
}

// Every proper prefix of a valid file (up to `limit` bytes) must be refused.
inline void ExpectPrefixesRejected(const std::string& extension, const std::vector<std::uint8_t>& bytes,
                                   std::size_t limit = SIZE_MAX) {
  // Starts at 0, so empty input is tried too, and stops before the full length: a file of 4 bytes
  // is cut to 0, 1, 2 and 3.
  for (std::size_t n = 0; n < std::min(limit, bytes.size()); ++n)
    EXPECT_THROW(DecodePicture(extension, std::span(bytes.data(), n)), DecodeError) << "cut at " << n;
}

}  // namespace gs::imaging::test

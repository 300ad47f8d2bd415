#pragma once
// The device-independent bitmap inside bitmap files and icons: its header,
// colour table and pixel rows. Shared by the bitmap and icon decoders.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "gfx/bitmap.h"

namespace gs::imaging::dib {

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3 };

struct Info {
  std::uint32_t header_size = 0;
  int width = 0;
  int height = 0;  // always positive; top_down tells the row order
  bool top_down = false;
  unsigned bpp = 0;
  std::uint32_t compression = kRgb;
  std::vector<gfx::Pixel> palette;
  std::array<std::uint32_t, 3> masks{};  // red, green, blue for 16 and 32 bits
  // Offset, from the start of the header, of the first byte after the
  // header, the colour masks and the colour table.
  std::size_t header_end = 0;
};

// Reads the header at the start of `dib`. In an icon the stored height
// covers the image and its mask, so it is halved. Throws DecodeError on
// anything unsupported or out of range.
Info ReadInfo(std::span<const std::uint8_t> dib, bool icon);

// Bytes in one uncompressed row (rows are padded to 4 bytes).
std::size_t RowBytes(int width, unsigned bpp);

// Decodes the pixels that start at `bits`. Pixels that run-length data
// skips stay black.
gfx::Bitmap DecodePixels(const Info& info, std::span<const std::uint8_t> bits);

}  // namespace gs::imaging::dib

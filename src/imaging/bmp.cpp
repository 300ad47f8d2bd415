/*
 * Checks, measures, decodes and writes bitmap files by handling the 14-byte file header here and
 * leaving the rest to the dib functions. Decoding runs the signature test, then dib::ReadInfo on
 * the bytes after the file header, then dib::DecodePixels from the stored data offset. Encoding
 * builds the whole file in memory, and no state is kept between calls.
 */
#include "imaging/bmp.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "imaging/dib.h"
#include "imaging/little_endian.h"

namespace gs::imaging {

namespace {

constexpr std::size_t kFileHeader = 14;

}  // namespace

bool IsBmp(std::span<const std::uint8_t> bytes) {
  // The 26-byte minimum makes the header-size read at offset 14 safe.
  if (bytes.size() < kFileHeader + 12 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const std::uint32_t info = U32(bytes, 14);
  return info == 12 || info == 40 || info == 52 || info == 56 || info == 108 || info == 124;
}

unsigned BmpBitDepth(std::span<const std::uint8_t> bytes) {
  if (!IsBmp(bytes)) throw DecodeError("not a Windows bitmap");
  // The old 12-byte header holds 16-bit sizes, the others 32-bit ones.
  const std::size_t at = kFileHeader + (U32(bytes, kFileHeader) == 12 ? 10 : 14);
  if (bytes.size() < at + 2) throw DecodeError("the header is cut short");
  return U16(bytes, at);
}

gfx::Bitmap DecodeBmp(std::span<const std::uint8_t> bytes) {
  if (!IsBmp(bytes)) throw DecodeError("not a Windows bitmap");
  const dib::Info info = dib::ReadInfo(bytes.subspan(kFileHeader), false);
  const std::uint32_t data = U32(bytes, 10);
  // The offset counts from the file start, so it must clear both headers; the upper bound keeps
  // subspan valid.
  if (data < kFileHeader + info.header_size || data > bytes.size())
    throw DecodeError("the pixel data offset is out of range");
  return dib::DecodePixels(info, bytes.subspan(data));
}

std::vector<std::uint8_t> EncodeBmp24(const gfx::Bitmap& bitmap) {
  // Rounds up to a multiple of 4: width 5 gives 15 pixel bytes and a 16-byte row.
  const std::size_t row_bytes = (static_cast<std::size_t>(bitmap.Width()) * 3 + 3) / 4 * 4;
  const std::size_t image = row_bytes * bitmap.Height();
  std::vector<std::uint8_t> out;
  out.reserve(54 + image);
  out.push_back('B');
  out.push_back('M');
  Put32(out, static_cast<std::uint32_t>(54 + image));
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(bitmap.Width()));
  // A positive height declares bottom-up rows, so the loop below must write the last row first.
  Put32(out, static_cast<std::uint32_t>(bitmap.Height()));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(image));
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = bitmap.Height() - 1; y >= 0; --y) {
    const gfx::Pixel* row = bitmap.Row(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      out.push_back(static_cast<std::uint8_t>(gfx::BlueOf(row[x])));
      out.push_back(static_cast<std::uint8_t>(gfx::GreenOf(row[x])));
      out.push_back(static_cast<std::uint8_t>(gfx::RedOf(row[x])));
    }
    for (std::size_t pad = static_cast<std::size_t>(bitmap.Width()) * 3; pad < row_bytes; ++pad) out.push_back(0);
  }
  return out;
}

}  // namespace gs::imaging

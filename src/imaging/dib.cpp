#include "imaging/dib.h"

#include <bit>
#include <string>

#include "imaging/error.h"
#include "imaging/little_endian.h"
#include "imaging/limits.h"

namespace gs::imaging::dib {

namespace {

bool KnownHeaderSize(std::uint32_t size) {
  return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// One colour channel under a mask, scaled to 0..255 (rounded), so that a
// 5-bit 31 becomes 255 and any mask width keeps black and white exact.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint64_t max = 0;
  explicit Channel(std::uint32_t m) : mask(m) {
    if (mask != 0) {
      shift = std::countr_zero(mask);
      max = mask >> shift;
    }
  }
  unsigned operator()(std::uint32_t value) const {
    if (max == 0) return 0;
    const std::uint64_t v = (value & mask) >> shift;
    return static_cast<unsigned>((v * 255 + max / 2) / max);
  }
};

gfx::Pixel PaletteAt(const Info& info, unsigned index) {
  if (index >= info.palette.size()) throw DecodeError("a pixel refers past the colour table");
  return info.palette[index];
}

void DecodeRows(const Info& info, std::span<const std::uint8_t> bits, gfx::Bitmap& out) {
  const std::size_t row_bytes = RowBytes(info.width, info.bpp);
  if (bits.size() / row_bytes < static_cast<std::size_t>(info.height))
    throw DecodeError("the pixel data is cut short");
  const Channel red(info.masks[0]), green(info.masks[1]), blue(info.masks[2]);
  for (int y = 0; y < info.height; ++y) {
    const int file_row = info.top_down ? y : info.height - 1 - y;
    const std::uint8_t* in = bits.data() + static_cast<std::size_t>(file_row) * row_bytes;
    gfx::Pixel* row = out.Row(y);
    for (int x = 0; x < info.width; ++x) {
      switch (info.bpp) {
        case 24: row[x] = gfx::Rgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]); break;
        case 16: {
          const std::uint32_t v = U16(std::span(in + 2 * x, 2), 0);
          row[x] = gfx::Rgb(red(v), green(v), blue(v));
          break;
        }
        case 32: {
          const std::uint32_t v = U32(std::span(in + 4 * x, 4), 0);
          row[x] = gfx::Rgb(red(v), green(v), blue(v));
          break;
        }
        default: {
          const unsigned per_byte = 8 / info.bpp;
          const unsigned shift = 8 - info.bpp * (1 + static_cast<unsigned>(x) % per_byte);
          row[x] = PaletteAt(info, (in[x / per_byte] >> shift) & ((1u << info.bpp) - 1));
        }
      }
    }
  }
}

// Run-length rows, bottom-up. Runs past the right edge are cut there (some
// encoders pad a 4-bit run to whole bytes); the data must end with an
// end-of-bitmap mark or fill the last row.
void DecodeRle(const Info& info, std::span<const std::uint8_t> bits, gfx::Bitmap& out) {
  const bool four = info.compression == kRle4;
  std::int64_t x = 0, y = 0;
  std::size_t at = 0;
  auto put = [&](unsigned index) {
    if (x < info.width && y < info.height)
      out.At(static_cast<int>(x), info.height - 1 - static_cast<int>(y)) = PaletteAt(info, index);
    ++x;
  };
  for (;;) {
    if (bits.size() - at < 2) throw DecodeError("the run-length data is cut short");
    const unsigned count = bits[at], value = bits[at + 1];
    at += 2;
    if (count > 0) {
      for (unsigned i = 0; i < count; ++i)
        put(four ? ((i % 2 == 0) ? value >> 4 : value & 0xFu) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      if (++y >= info.height) return;
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // move right and up
      if (bits.size() - at < 2) throw DecodeError("the run-length data is cut short");
      x += bits[at];
      y += bits[at + 1];
      at += 2;
      if (y >= info.height) return;
    } else {  // `value` literal pixels, padded to whole 16-bit words
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      if (bits.size() - at < bytes) throw DecodeError("the run-length data is cut short");
      for (unsigned i = 0; i < value; ++i)
        put(four ? ((i % 2 == 0) ? bits[at + i / 2] >> 4 : bits[at + i / 2] & 0xFu) : bits[at + i]);
      at += bytes + bytes % 2;
      if (at > bits.size()) at = bits.size();
    }
  }
}

}  // namespace

std::size_t RowBytes(int width, unsigned bpp) {
  return (static_cast<std::size_t>(width) * bpp + 31) / 32 * 4;
}

Info ReadInfo(std::span<const std::uint8_t> dib, bool icon) {
  if (dib.size() < 4) throw DecodeError("the bitmap header is cut short");
  Info info;
  info.header_size = U32(dib, 0);
  if (!KnownHeaderSize(info.header_size)) throw DecodeError("unknown bitmap header size");
  if (dib.size() < info.header_size) throw DecodeError("the bitmap header is cut short");
  std::int64_t width, height;
  std::uint32_t colours_used = 0;
  std::size_t entry = 4;
  if (info.header_size == 12) {
    width = U16(dib, 4);
    height = static_cast<std::int16_t>(U16(dib, 6));
    info.bpp = U16(dib, 10);
    entry = 3;
  } else {
    width = static_cast<std::int32_t>(U32(dib, 4));
    height = static_cast<std::int32_t>(U32(dib, 8));
    info.bpp = U16(dib, 14);
    info.compression = U32(dib, 16);
    colours_used = U32(dib, 32);
  }
  if (height < 0) {
    info.top_down = true;
    height = -height;
  }
  if (icon) height /= 2;
  CheckPictureSize(width, height, "the bitmap");
  info.width = static_cast<int>(width);
  info.height = static_cast<int>(height);

  const unsigned bpp = info.bpp;
  switch (info.compression) {
    case kRgb:
      if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        throw DecodeError("unsupported bits per pixel: " + std::to_string(bpp));
      break;
    case kRle8:
    case kRle4:
      if (bpp != (info.compression == kRle8 ? 8u : 4u))
        throw DecodeError("run-length compression does not match the bits per pixel");
      if (info.top_down) throw DecodeError("a run-length bitmap cannot be top-down");
      break;
    case kBitfields:
      if (bpp != 16 && bpp != 32) throw DecodeError("colour masks need 16 or 32 bits per pixel");
      break;
    default:
      throw DecodeError("unsupported bitmap compression " + std::to_string(info.compression));
  }

  std::size_t at = info.header_size;
  if (info.compression == kBitfields) {
    // A plain 40-byte header is followed by the masks; larger ones hold them.
    const std::size_t masks_at = info.header_size == 40 ? at : 40;
    if (dib.size() < masks_at + 12) throw DecodeError("the colour masks are cut short");
    for (std::size_t i = 0; i < 3; ++i) info.masks[i] = U32(dib, masks_at + 4 * i);
    if (info.header_size == 40) at += 12;
  } else if (bpp == 16) {
    info.masks = {0x7C00, 0x03E0, 0x001F};
  } else if (bpp == 32) {
    info.masks = {0xFF0000, 0x00FF00, 0x0000FF};
  }

  if (bpp <= 8) {
    const std::size_t count = colours_used != 0 ? colours_used : std::size_t{1} << bpp;
    if (count > 256) throw DecodeError("the colour table is too large");
    if ((dib.size() - at) / entry < count) throw DecodeError("the colour table is cut short");
    info.palette.reserve(count);
    for (std::size_t i = 0; i < count; ++i, at += entry)
      info.palette.push_back(gfx::Rgb(dib[at + 2], dib[at + 1], dib[at]));
  } else if (colours_used != 0) {
    // A table that only advises the display; skip it.
    if ((dib.size() - at) / entry < colours_used) throw DecodeError("the colour table is cut short");
    at += static_cast<std::size_t>(colours_used) * entry;
  }
  info.header_end = at;
  return info;
}

gfx::Bitmap DecodePixels(const Info& info, std::span<const std::uint8_t> bits) {
  const bool rle = info.compression == kRle8 || info.compression == kRle4;
  // Uncompressed rows must all be present before the buffer is made.
  if (!rle && bits.size() / RowBytes(info.width, info.bpp) < static_cast<std::size_t>(info.height))
    throw DecodeError("the pixel data is cut short");
  // Run-length rows may be ended early, so the least data is one two-byte
  // end-of-line or end-of-bitmap mark per row; a row that gives its pixels
  // needs more. Data shorter than that could only skip rows with moves or
  // an early end, and is refused before the buffer is made.
  if (rle) CheckDataCovers(2 * static_cast<std::uint64_t>(info.height), bits.size(), "the run-length bitmap");
  gfx::Bitmap out(info.width, info.height);
  if (rle)
    DecodeRle(info, bits, out);
  else
    DecodeRows(info, bits, out);
  return out;
}

}  // namespace gs::imaging::dib

#include "imaging/bmp.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace gs::imaging {

namespace {

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

constexpr std::size_t kFileHeader = 14;
constexpr int kMaxSide = 32768;

}  // namespace

bool IsBmp(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kFileHeader + 12 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const std::uint32_t info = U32(bytes, 14);
  return info == 12 || info == 40 || info == 52 || info == 56 || info == 108 || info == 124;
}

gfx::Bitmap DecodeBmp(std::span<const std::uint8_t> bytes) {
  if (!IsBmp(bytes)) throw DecodeError("not a Windows bitmap");
  const std::uint32_t info = U32(bytes, 14);
  if (bytes.size() < kFileHeader + info) throw DecodeError("bitmap header is cut short");
  std::int64_t width, height;
  unsigned bpp, compression = 0, colours_used = 0;
  std::size_t palette_entry = 4;
  if (info == 12) {
    width = U16(bytes, 18);
    height = static_cast<std::int16_t>(U16(bytes, 20));
    bpp = U16(bytes, 24);
    palette_entry = 3;
  } else {
    width = static_cast<std::int32_t>(U32(bytes, 18));
    height = static_cast<std::int32_t>(U32(bytes, 22));
    bpp = U16(bytes, 28);
    compression = U32(bytes, 30);
    colours_used = U32(bytes, 46);
  }
  const bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
    throw DecodeError("bitmap size is out of range");
  const bool bitfields32 = bpp == 32 && compression == 3;
  if (compression != 0 && !bitfields32) throw DecodeError("compressed bitmaps are not supported");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
    throw DecodeError("unsupported bits per pixel");

  std::vector<gfx::Pixel> palette;
  if (bpp <= 8) {
    std::size_t count = colours_used ? colours_used : (1u << bpp);
    if (count > 256) throw DecodeError("palette is too large");
    std::size_t at = kFileHeader + info;
    if (at + count * palette_entry > bytes.size()) throw DecodeError("palette is cut short");
    for (std::size_t i = 0; i < count; ++i, at += palette_entry)
      palette.push_back(gfx::Rgb(bytes[at + 2], bytes[at + 1], bytes[at]));
  }
  const std::uint32_t data = U32(bytes, 10);
  const std::size_t row_bytes = static_cast<std::size_t>((width * bpp + 31) / 32 * 4);
  if (data > bytes.size() || (bytes.size() - data) / row_bytes < static_cast<std::size_t>(height))
    throw DecodeError("pixel data is cut short");

  gfx::Bitmap bmp(static_cast<int>(width), static_cast<int>(height));
  for (int y = 0; y < bmp.Height(); ++y) {
    const int file_row = top_down ? y : bmp.Height() - 1 - y;
    const std::uint8_t* in = bytes.data() + data + static_cast<std::size_t>(file_row) * row_bytes;
    gfx::Pixel* out = bmp.Row(y);
    for (int x = 0; x < bmp.Width(); ++x) {
      switch (bpp) {
        case 32: out[x] = gfx::Rgb(in[4 * x + 2], in[4 * x + 1], in[4 * x]); break;
        case 24: out[x] = gfx::Rgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]); break;
        default: {
          const unsigned per_byte = 8 / bpp;
          const unsigned shift = 8 - bpp * (1 + x % per_byte);
          const unsigned index = (in[x / per_byte] >> shift) & ((1u << bpp) - 1);
          if (index >= palette.size()) throw DecodeError("pixel refers past the palette");
          out[x] = palette[index];
        }
      }
    }
  }
  return bmp;
}

std::vector<std::uint8_t> EncodeBmp24(const gfx::Bitmap& bitmap) {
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

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  return bytes;
}

gfx::Bitmap ReadBmpFile(const std::string& path) {
  try {
    return DecodeBmp(ReadFileBytes(path));
  } catch (const DecodeError& e) {
    throw DecodeError(path + ": " + e.what());
  }
}

void WriteBmpFile(const std::string& path, const gfx::Bitmap& bitmap) {
  const auto bytes = EncodeBmp24(bitmap);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot create " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace gs::imaging

#pragma once
// JPEG files as cameras write them, made with libjpeg: an EXIF block with
// the orientation in IFD0 and a small JPEG thumbnail in IFD1, and no JFIF
// block.
#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace gs::studio::testing {

// Encodes the rows `pixel(x, y, rgb)` gives; `exif` (the APP1 body) when
// not empty.
template <class Pixel>
std::vector<std::uint8_t> EncodeJpeg(int width, int height, int quality, const std::vector<std::uint8_t>& exif,
                                     Pixel pixel) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  c.write_JFIF_header = exif.empty() ? TRUE : FALSE;
  jpeg_start_compress(&c, TRUE);
  if (!exif.empty()) jpeg_write_marker(&c, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
  while (c.next_scanline < c.image_height) {
    const int y = static_cast<int>(c.next_scanline);
    for (int x = 0; x < width; ++x) pixel(x, y, &row[static_cast<std::size_t>(x) * 3]);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  jpeg_destroy_compress(&c);
  return out;
}

// The APP1 body: "Exif", a little-endian TIFF block with IFD0 holding the
// orientation and IFD1 the thumbnail (compression 6, its offset and
// length), then the thumbnail's bytes.
inline std::vector<std::uint8_t> CameraExif(const std::vector<std::uint8_t>& thumbnail, int orientation = 1) {
  std::vector<std::uint8_t> t;
  auto u16 = [&](unsigned v) {
    t.push_back(static_cast<std::uint8_t>(v));
    t.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) t.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto entry = [&](unsigned tag, unsigned type, std::uint32_t value) {
    u16(tag);
    u16(type);
    u32(1);
    if (type == 3) {
      u16(value);
      u16(0);
    } else {
      u32(value);
    }
  };
  t.push_back('I');
  t.push_back('I');
  u16(42);
  u32(8);
  u16(1);
  entry(0x0112, 3, static_cast<std::uint32_t>(orientation));
  const std::uint32_t ifd1 = 8 + 2 + 12 + 4;
  u32(ifd1);
  u16(3);
  entry(0x0103, 3, 6);
  const std::uint32_t data = ifd1 + 2 + 3 * 12 + 4;
  entry(0x0201, 4, data);
  entry(0x0202, 4, static_cast<std::uint32_t>(thumbnail.size()));
  u32(0);
  std::vector<std::uint8_t> out(6 + t.size() + thumbnail.size());
  std::memcpy(out.data(), "Exif\0", 6);
  std::memcpy(out.data() + 6, t.data(), t.size());
  if (!thumbnail.empty()) std::memcpy(out.data() + 6 + t.size(), thumbnail.data(), thumbnail.size());
  return out;
}

}  // namespace gs::studio::testing

/*
 * Makes rasters by formula, encodes them as JPEG or PNG, splices metadata into the encoded bytes
 * and reads pixels back for comparison. Progressive JPEGs and plain decodes come from direct
 * libjpeg calls, which gives a test something to hold the library's own decoder against. The
 * splicing functions cut at fixed places, after a JPEG's first two bytes and a PNG's first 33, so
 * they need input that starts as the encoders write it. Multi-byte fields go through Put16 and
 * Put32, high byte first, as both formats want. No state is kept between calls.
 */
#include "authoring/photo_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>
#include <zlib.h>

namespace gs::authoring_test {

authoring::Raster Halves(int width, int height, std::uint32_t left, std::uint32_t right, int alpha) {
  authoring::Raster r;
  r.width = width;
  r.height = height;
  r.alpha = alpha != 255;
  r.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // With an odd width the middle column falls to the right half: for width 5, x = 0 and 1 are
      // left, 2 to 4 right.
      const std::uint32_t c = x < width / 2 ? left : right;
      std::uint8_t* p = r.Row(y) + x * 4;
      p[0] = static_cast<std::uint8_t>(c >> 16);
      p[1] = static_cast<std::uint8_t>(c >> 8);
      p[2] = static_cast<std::uint8_t>(c);
      p[3] = static_cast<std::uint8_t>(x < width / 2 ? 255 : alpha);
    }
  return r;
}

authoring::Raster Detailed(int width, int height) {
  // Halves supplies the size and an alpha of 255; the loop below overwrites the three colour bytes
  // only.
  authoring::Raster r = Halves(width, height, 0, 0);
  std::uint32_t seed = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = r.Row(y) + x * 4;
      for (int c = 0; c < 3; ++c) {
        // The fixed seed and the wrapping unsigned arithmetic give the same noise on every run.
        seed = seed * 1664525u + 1013904223u;
        const int base = c == 0 ? x * 255 / width : c == 1 ? y * 255 / height : (x + y) * 127 / (width + height);
        // The top six bits, 0 to 63, become an offset of -32 to 31; the clamp matters near the
        // gradient's ends, where a base of 0 with offset -32 would otherwise wrap to 224.
        p[c] = static_cast<std::uint8_t>(std::clamp(base + static_cast<int>(seed >> 26) - 32, 0, 255));
      }
    }
  return r;
}

namespace {

// Writes a progressive JPEG whose rows `row(y, samples)` fills.
template <typename Row>
Bytes WriteProgressive(int width, int height, const std::string& layout, int restart, Row row) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  // The standard handler ends the process on a libjpeg error, so no error path returns from here.
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  const bool grey = layout == "grey";
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; they also overwrite
  // sampling, restart and scan settings, so those come after.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 92, TRUE);
  if (!grey) {
    // Only the brightness component is changed, the chroma staying at its default of 1 x 1. The
    // factors are single digits at fixed places: "2x1" gives 2 across and 1 down.
    c.comp_info[0].h_samp_factor = layout[0] - '0';
    c.comp_info[0].v_samp_factor = layout[2] - '0';
  }
  // A nonzero row count would replace the interval given in MCUs.
  c.restart_in_rows = 0;
  c.restart_interval = static_cast<unsigned>(restart);
  jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * (grey ? 1 : 3));
  while (c.next_scanline < c.image_height) {
    row(static_cast<int>(c.next_scanline), samples.data());
    JSAMPROW rows[1] = {samples.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // libjpeg sets the final pointer and size when compression finishes, and the malloc'ed buffer is
  // the caller's to free, hence the copy before the free.
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

}  // namespace

// Grey takes the green byte as the brightness, with no weighting of the channels; alpha is skipped
// in either layout.
Bytes ProgressiveJpeg(const authoring::Raster& r, const std::string& layout, int restart) {
  const bool grey = layout == "grey";
  return WriteProgressive(r.width, r.height, layout, restart, [&](int y, std::uint8_t* to) {
    const std::uint8_t* from = r.Row(y);
    for (int x = 0; x < r.width; ++x, from += 4) {
      if (grey) {
        *to++ = from[1];
      } else {
        for (int k = 0; k < 3; ++k) *to++ = from[k];
      }
    }
  });
}

Bytes ProgressiveGradient(int width, int height) {
  return WriteProgressive(width, height, "1x1", 0, [&](int y, std::uint8_t* to) {
    for (int x = 0; x < width; ++x) {
      *to++ = static_cast<std::uint8_t>(x * 255 / width);
      *to++ = static_cast<std::uint8_t>(y * 255 / height);
      *to++ = 128;
    }
  });
}

authoring::Raster PlainJpegDecode(const Bytes& jpeg, int scale) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr errors{};
  d.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_EXT_RGBA;
  d.scale_num = static_cast<unsigned>(scale);
  d.scale_denom = 8;
  jpeg_start_decompress(&d);
  // The scaled size is known only once decompression has started. It is rounded up: 203 pixels at
  // 1/8 give 26.
  authoring::Raster r = Halves(static_cast<int>(d.output_width), static_cast<int>(d.output_height), 0, 0);
  while (d.output_scanline < d.output_height) {
    JSAMPROW rows[1] = {r.Row(static_cast<int>(d.output_scanline))};
    jpeg_read_scanlines(&d, rows, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return r;
}

Bytes Jpeg(const authoring::Raster& r, int quality) { return authoring::EncodeJpeg(r, quality, "test picture"); }
Bytes Png(const authoring::Raster& r) { return authoring::EncodePng(r, "test picture"); }

namespace {

void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v >> 16);
  Put16(b, v & 0xFFFF);
}

// The first two bytes are the start marker, which must stay in front; `segment` may hold several
// segments in a row.
Bytes AfterSoi(const Bytes& jpeg, const Bytes& segment) {
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), segment.begin(), segment.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

// `body` as a chunk; an IEND chunk is given one byte, which it drops.
Bytes Chunk(const char* type, Bytes body) {
  if (std::string(type) == "IEND") body.clear();
  Bytes c;
  Put32(c, static_cast<std::uint32_t>(body.size()));
  c.insert(c.end(), type, type + 4);
  for (std::uint8_t b : body) c.push_back(b);
  // The checksum covers type and data but not the length, so it starts four bytes in.
  const uLong crc = crc32(crc32(0, nullptr, 0), c.data() + 4, static_cast<uInt>(c.size() - 4));
  Put32(c, static_cast<std::uint32_t>(crc));
  return c;
}

}  // namespace

Bytes WithOrientation(const Bytes& jpeg, int orientation) {
  // Big-endian TIFF: one directory with one entry, the orientation (SHORT).
  Bytes tiff = {'M', 'M', 0, 42, 0, 0, 0, 8};
  Put16(tiff, 1);
  Put16(tiff, 0x0112);
  Put16(tiff, 3);
  Put32(tiff, 1);
  // A SHORT sits in the first two bytes of the four-byte value field, so two zero bytes pad it;
  // the zero after that says no further directory follows.
  Put16(tiff, static_cast<unsigned>(orientation));
  Put16(tiff, 0);
  Put32(tiff, 0);
  Bytes segment = {0xFF, 0xE1};
  // The length counts its own two bytes but not the marker: 2 + 6 + 26 = 34.
  Put16(segment, static_cast<unsigned>(2 + 6 + tiff.size()));
  // The explicit length keeps the two NULs, at which a plain literal would end.
  for (char c : std::string("Exif\0\0", 6)) segment.push_back(static_cast<std::uint8_t>(c));
  segment.insert(segment.end(), tiff.begin(), tiff.end());
  return AfterSoi(jpeg, segment);
}

Bytes WithProfile(const Bytes& jpeg, const Bytes& profile) {
  constexpr std::size_t kPart = 60000;
  // Rounded up: 130000 bytes make three parts of 60000, 60000 and 10000. An empty profile makes
  // none and leaves the JPEG as it was.
  const std::size_t parts = (profile.size() + kPart - 1) / kPart;
  Bytes segments;
  for (std::size_t i = 0; i < parts; ++i) {
    const std::size_t n = std::min(kPart, profile.size() - i * kPart);
    segments.push_back(0xFF);
    segments.push_back(0xE2);
    // The 14 are the 12-byte name with its NUL, the part's number counted from 1, and the number
    // of parts. A full part gives 60016, within the 16-bit length.
    Put16(segments, static_cast<unsigned>(2 + 14 + n));
    for (char c : std::string("ICC_PROFILE\0", 12)) segments.push_back(static_cast<std::uint8_t>(c));
    segments.push_back(static_cast<std::uint8_t>(i + 1));
    segments.push_back(static_cast<std::uint8_t>(parts));
    segments.insert(segments.end(), profile.begin() + static_cast<std::ptrdiff_t>(i * kPart),
                    profile.begin() + static_cast<std::ptrdiff_t>(i * kPart + n));
  }
  return AfterSoi(jpeg, segments);
}

Bytes WithGamma(const Bytes& png, std::uint32_t gamma, const std::vector<std::uint32_t>& chromaticities) {
  // After the signature (8) and the header chunk (25).
  Bytes body;
  Put32(body, gamma);
  Bytes chunk = Chunk("gAMA", body);
  if (!chromaticities.empty()) {
    Bytes c;
    for (std::uint32_t v : chromaticities) Put32(c, v);
    const Bytes chrm = Chunk("cHRM", c);
    chunk.insert(chunk.end(), chrm.begin(), chrm.end());
  }
  Bytes out(png.begin(), png.begin() + 33);
  out.insert(out.end(), chunk.begin(), chunk.end());
  out.insert(out.end(), png.begin() + 33, png.end());
  return out;
}

Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  Put32(ihdr, width);
  Put32(ihdr, height);
  // Eight bits a channel, RGBA, with the standard compression and filter and no interlacing.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  const Bytes c = Chunk("IHDR", ihdr);
  out.insert(out.end(), c.begin(), c.end());
  // A little compressed data, far too little for the size claimed.
  Bytes data(64, 0);
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes packed(size);
  compress(packed.data(), &size, data.data(), static_cast<uLong>(data.size()));
  // compress has replaced the upper bound in `size` with the length actually written.
  packed.resize(size);
  const Bytes idat = Chunk("IDAT", packed), iend = Chunk("IEND", Bytes(1, 0));
  out.insert(out.end(), idat.begin(), idat.end());
  out.insert(out.end(), iend.begin(), iend.end());
  return out;
}

// A file that cannot be opened gives an empty result, so callers check for that.
Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  // The temporary stream closes at the end of the statement, so a converter run next finds the
  // file written.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// A converter that is not installed also gives false, as the shell then exits with a nonzero
// status. Callers quote their paths themselves.
bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::uint32_t At(const authoring::Raster& r, int x, int y) {
  const std::uint8_t* p = r.Row(y) + x * 4;
  return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

// Channels are compared one by one, the tolerance included: 0x000100 and 0x0000FF are neighbours
// as numbers but differ by 255 in blue.
bool Near(std::uint32_t got, std::uint32_t want, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>(got >> shift & 0xFF), b = static_cast<int>(want >> shift & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

}  // namespace gs::authoring_test

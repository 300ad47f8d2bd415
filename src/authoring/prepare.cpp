#include "authoring/prepare.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "authoring/raster.h"
#include "authoring/thumbnail.h"

namespace gs::authoring {

namespace {

// Players ignore comments, so the fact travels inside the picture itself
// without changing what any player reads.
constexpr char kMarkPrefix[] = "Glimmerset: prepared from ";

bool Shown(Format f) {
  return f == Format::Bmp || f == Format::Ico || f == Format::Gif || f == Format::Jpeg || f == Format::Png ||
         f == Format::Metafile;
}

std::uint16_t Big16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}
std::uint32_t Big32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Calls `segment(marker, body)` for each marker segment of a JPEG file up
// to its first scan; stops when it returns true.
template <typename F>
void JpegSegments(std::span<const std::uint8_t> b, F segment) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return;
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return;
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return;
    const std::size_t length = Big16(b, at + 2);
    if (length < 2 || at + 2 + length > b.size()) return;
    if (segment(marker, b.subspan(at + 4, length - 2))) return;
    at += 2 + length;
  }
}

// The ICC profile a JPEG carries in its APP2 segments, in sequence order.
std::vector<std::uint8_t> JpegProfile(std::span<const std::uint8_t> b) {
  std::vector<std::vector<std::uint8_t>> parts;
  JpegSegments(b, [&](std::uint8_t marker, std::span<const std::uint8_t> body) {
    if (marker == 0xE2 && body.size() > 14 && std::memcmp(body.data(), "ICC_PROFILE\0", 12) == 0) {
      const std::size_t seq = body[12];
      if (seq >= 1) {
        if (parts.size() < seq) parts.resize(seq);
        parts[seq - 1].assign(body.begin() + 14, body.end());
      }
    }
    return false;
  });
  std::vector<std::uint8_t> icc;
  for (const auto& p : parts) icc.insert(icc.end(), p.begin(), p.end());
  return icc;
}

// Whether a PNG says anything about its colour (iCCP, gAMA, cHRM) before
// its pixels.
bool PngHasColourChunks(std::span<const std::uint8_t> b) {
  std::size_t at = 8;
  while (at + 8 <= b.size()) {
    const std::uint32_t length = Big32(b, at);
    const std::string type(reinterpret_cast<const char*>(b.data() + at + 4), 4);
    if (type == "IDAT" || type == "IEND") return false;
    if (type == "iCCP" || type == "gAMA" || type == "cHRM") return true;
    if (length > b.size()) return false;
    at += 12 + std::size_t{length};
  }
  return false;
}

// Whether the picture's stored numbers are in another colour space than sRGB.
bool ForeignColour(std::span<const std::uint8_t> bytes, Format format) {
  if (format == Format::Jpeg) {
    const std::vector<std::uint8_t> icc = JpegProfile(bytes);
    return !icc.empty() && !IsSrgbProfile(icc);
  }
  if (format == Format::Png && PngHasColourChunks(bytes)) {
    Raster r = DecodeRaster(bytes, format);
    return !r.icc.empty() && !IsSrgbProfile(r.icc);
  }
  return false;
}

// A side of the box, or the picture's own where the box sets no limit.
int BoxOr(int box_side, int own) { return box_side > 0 ? box_side : own; }

std::string Dimensions(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

}  // namespace

PreparedPicture PreparePicture(std::span<const std::uint8_t> bytes, const std::string& ext,
                               const PrepareOptions& options) {
  const Format format = FormatOf(ext);
  PreparedPicture result;
  result.ext = ext.empty() || ext[0] == '.' ? ext : "." + ext;
  if (format == Format::Unknown) throw PictureError("not a picture of a kind that can be prepared");
  if (format == Format::Metafile || (Shown(format) && options.keep_originals)) return result;
  const PictureHeader header = ReadPictureHeader(bytes, format);
  int fit_w = 0, fit_h = 0;
  FitInside(header.UprightWidth(), header.UprightHeight(), options.fit_width, options.fit_height, fit_w, fit_h);
  const bool fit = fit_w != header.UprightWidth() || fit_h != header.UprightHeight();
  if (Shown(format) && !fit && !(options.colour == Colour::Srgb && ForeignColour(bytes, format))) {
    result.width = header.UprightWidth();
    result.height = header.UprightHeight();
    return result;
  }
  Raster r = DecodeRaster(bytes, format, fit ? fit_w : 0, fit ? fit_h : 0);
  result.colour_converted = ToSrgb(r);
  // Fitted in stored terms, then turned.
  const bool turned = r.orientation >= 5;
  int w = r.width, h = r.height;
  if (fit) {
    w = turned ? fit_h : fit_w;
    h = turned ? fit_w : fit_h;
  }
  // A damaged file's header may claim another size than its pixels have (a
  // HEIF grid whose tiles disagree with it): the pixels decide then, so the
  // result is inside the box and never enlarged.
  const int uw = turned ? r.height : r.width, uh = turned ? r.width : r.height;
  if (w > r.width || h > r.height || (turned ? h : w) > BoxOr(options.fit_width, uw) ||
      (turned ? w : h) > BoxOr(options.fit_height, uh)) {
    int bw = 0, bh = 0;
    FitInside(uw, uh, options.fit_width, options.fit_height, bw, bh);
    w = turned ? bh : bw;
    h = turned ? bw : bh;
  }
  result.fitted = fit || w != r.width || h != r.height;
  r = Upright(Shrink(std::move(r), w, h));
  const std::string mark = kMarkPrefix + header.kind + " " + Dimensions(header.UprightWidth(), header.UprightHeight());
  result.changed = true;
  result.width = r.width;
  result.height = r.height;
  if (r.alpha) {
    result.bytes = EncodePng(r, mark);
    result.ext = ".png";
  } else {
    result.bytes = EncodeJpeg(r, options.quality, mark);
    result.ext = ".jpg";
  }
  return result;
}

std::string ConvertedFrom(std::span<const std::uint8_t> bytes) {
  const std::size_t prefix = sizeof kMarkPrefix - 1;
  std::string found;
  JpegSegments(bytes, [&](std::uint8_t marker, std::span<const std::uint8_t> body) {
    if (marker == 0xFE && body.size() > prefix && std::memcmp(body.data(), kMarkPrefix, prefix) == 0) {
      found.assign(reinterpret_cast<const char*>(body.data()) + prefix, body.size() - prefix);
      return true;
    }
    return false;
  });
  if (!found.empty()) return found;
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kPng, 8) != 0) return {};
  std::size_t at = 8;
  while (at + 12 <= bytes.size()) {
    const std::uint32_t length = Big32(bytes, at);
    if (length > bytes.size() - at - 12) break;
    const std::span<const std::uint8_t> body = bytes.subspan(at + 8, length);
    if (std::memcmp(bytes.data() + at + 4, "tEXt", 4) == 0 && body.size() > 8 + prefix &&
        std::memcmp(body.data(), "Comment\0", 8) == 0 && std::memcmp(body.data() + 8, kMarkPrefix, prefix) == 0)
      return std::string(reinterpret_cast<const char*>(body.data()) + 8 + prefix, body.size() - 8 - prefix);
    if (std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0) break;
    at += 12 + std::size_t{length};
  }
  return {};
}

namespace {

// The picture decoded as cheaply as the box allows, made sRGB, fitted into
// the box (also enlarged, with `enlarge`) and upright.
Raster Fitted(std::span<const std::uint8_t> bytes, const std::string& ext, int box_width, int box_height, bool enlarge,
              PictureHeader& header) {
  const Format format = FormatOf(ext);
  header = ReadPictureHeader(bytes, format);
  int fit_w = 0, fit_h = 0;
  FitInside(header.UprightWidth(), header.UprightHeight(), box_width, box_height, fit_w, fit_h);
  Raster r = DecodeRaster(bytes, format, fit_w, fit_h);
  ToSrgb(r);
  const bool turned = r.orientation >= 5;
  // Sizes from the decoded picture (HEIF and JPEG XL come upright already).
  const int uw = turned ? r.height : r.width, uh = turned ? r.width : r.height;
  int w = 0, h = 0;
  FitInside(uw, uh, box_width, box_height, w, h);
  if (enlarge && w == uw && h == uh && box_width > 0 && box_height > 0) {
    // Larger by the factor of the side that reaches the box first.
    const bool by_width = static_cast<std::int64_t>(uw) * box_height >= static_cast<std::int64_t>(uh) * box_width;
    w = by_width ? box_width : std::max(1, static_cast<int>((static_cast<std::int64_t>(uw) * box_height * 2 + uh) / (2 * std::int64_t{uh})));
    h = by_width ? std::max(1, static_cast<int>((static_cast<std::int64_t>(uh) * box_width * 2 + uw) / (2 * std::int64_t{uw}))) : box_height;
  }
  return Upright(Shrink(std::move(r), turned ? h : w, turned ? w : h));
}

gfx::Bitmap OverBlack(const Raster& r) {
  gfx::Bitmap b(r.width, r.height);
  for (int y = 0; y < r.height; ++y) {
    const std::uint8_t* from = r.Row(y);
    gfx::Pixel* to = b.Row(y);
    // Transparent parts over black, as the show draws them over its background.
    for (int x = 0; x < r.width; ++x, from += 4)
      to[x] = gfx::Rgb(from[0] * from[3] / 255u, from[1] * from[3] / 255u, from[2] * from[3] / 255u);
  }
  return b;
}

}  // namespace

Thumbnail DecodeThumbnail(std::span<const std::uint8_t> bytes, const std::string& ext, int box_width, int box_height) {
  PictureHeader header;
  const Raster r = Fitted(bytes, ext, box_width, box_height, false, header);
  Thumbnail t;
  t.width = header.UprightWidth();
  t.height = header.UprightHeight();
  t.pixels = OverBlack(r);
  return t;
}

std::vector<std::uint8_t> MakePreviewBitmap(std::span<const std::uint8_t> bytes, const std::string& ext) {
  constexpr int kWidth = 152, kHeight = 112;
  PictureHeader header;
  const gfx::Bitmap picture = OverBlack(Fitted(bytes, ext, kWidth, kHeight, true, header));
  // 24-bit rows padded to four bytes, bottom row first.
  constexpr int kRowBytes = (kWidth * 3 + 3) / 4 * 4;
  constexpr std::uint32_t kPixelBytes = kRowBytes * kHeight, kOffset = 14 + 40;
  std::vector<std::uint8_t> bmp(kOffset + kPixelBytes, 0);
  auto put16 = [&](std::size_t at, std::uint32_t v) {
    bmp[at] = static_cast<std::uint8_t>(v);
    bmp[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<std::uint32_t>(bmp.size()));
  put32(10, kOffset);
  put32(14, 40);
  put32(18, kWidth);
  put32(22, kHeight);
  put16(26, 1);
  put16(28, 24);
  put32(34, kPixelBytes);
  // The picture in the middle, on black.
  const int left = (kWidth - picture.Width()) / 2, top = (kHeight - picture.Height()) / 2;
  for (int y = 0; y < picture.Height(); ++y) {
    std::uint8_t* row = bmp.data() + kOffset + static_cast<std::size_t>(kHeight - 1 - (top + y)) * kRowBytes;
    for (int x = 0; x < picture.Width(); ++x) {
      const gfx::Pixel p = picture.At(x, y);
      std::uint8_t* to = row + (left + x) * 3;
      to[0] = static_cast<std::uint8_t>(gfx::BlueOf(p));
      to[1] = static_cast<std::uint8_t>(gfx::GreenOf(p));
      to[2] = static_cast<std::uint8_t>(gfx::RedOf(p));
    }
  }
  return bmp;
}

}  // namespace gs::authoring

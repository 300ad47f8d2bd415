#include "imaging/picture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/bmp.h"
#include "imaging/gif.h"
#include "imaging/ico.h"
#include "imaging/jpeg.h"
#include "imaging/limits.h"
#include "imaging/png.h"

namespace gs::imaging {

namespace {

// Lower case without the leading dot; ASCII only, as file extensions are.
std::string Normalize(std::string_view extension) {
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  std::string out(extension);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

template <std::size_t N>
bool OneOf(std::string_view extension, const std::array<std::string_view, N>& list) {
  const std::string e = Normalize(extension);
  return std::find(list.begin(), list.end(), e) != list.end();
}

constexpr std::array<std::string_view, 8> kPictures = {"bmp", "ico", "wmf", "emf", "jpg", "jpeg", "gif", "png"};
constexpr std::array<std::string_view, 3> kVideos = {"avi", "mpeg", "mpg"};

// A hook's picture must hold together like a decoder's.
void CheckPicture(const Picture& picture) {
  CheckPictureSize(picture.Width(), picture.Height(), "the metafile picture");
  CheckPictureSize(picture.pixels.Width(), picture.pixels.Height(), "the metafile picture");
  if (picture.left < 0 || picture.top < 0 || picture.left > picture.Width() - picture.pixels.Width() ||
      picture.top > picture.Height() - picture.pixels.Height())
    throw DecodeError("the metafile picture's pixels lie outside it");
  if (!picture.alpha.empty() && picture.alpha.size() != static_cast<std::size_t>(picture.pixels.Width()) *
                                                            static_cast<std::size_t>(picture.pixels.Height()))
    throw DecodeError("the metafile picture's transparency does not match its size");
}

}  // namespace

bool IsPictureExtension(std::string_view extension) { return OneOf(extension, kPictures); }
bool IsVideoExtension(std::string_view extension) { return OneOf(extension, kVideos); }

Picture DecodePicture(std::string_view extension, std::span<const std::uint8_t> bytes, const MetafileHook& hook,
                      ShownSize shown) {
  const std::string e = Normalize(extension);
  Picture picture;
  if (e == "bmp") {
    picture.pixels = DecodeBmp(bytes);
  } else if (e == "jpg" || e == "jpeg") {
    ShownSize natural;
    picture.pixels = DecodeJpeg(bytes, shown, &natural);
    picture.natural_width = natural.width;
    picture.natural_height = natural.height;
  } else if (e == "gif") {
    picture = DecodeGif(bytes);
  } else if (e == "png") {
    picture = DecodePng(bytes);
  } else if (e == "ico") {
    picture = DecodeIco(bytes);
  } else if (e == "wmf" || e == "emf") {
    if (!hook) throw UnsupportedPicture("no metafile decoder on this platform");
    picture = hook(e, bytes, shown);
    CheckPicture(picture);
  } else {
    throw UnsupportedPicture("no decoder for the extension '" + std::string(extension) + "'");
  }
  // A mask that hides nothing is dropped so that drawing takes the plain path.
  if (std::all_of(picture.alpha.begin(), picture.alpha.end(), [](std::uint8_t a) { return a == 255; }))
    picture.alpha.clear();
  return picture;
}

namespace {

// How the source pixels along one axis make up each destination pixel in a
// range: the source index and integer weight of every tap, all weights of a
// pixel summing to `total`. Integer weights keep the result exact and the
// same on every machine.
struct Axis {
  std::vector<std::size_t> start;  // per destination pixel, into taps; one more at the end
  std::vector<int> source;
  std::vector<std::int64_t> weight;
  std::int64_t total = 1;
};

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Destination pixels [from, to) of `dn` across showing `sn` source pixels,
// counted from the mirrored end when `mirror`. Shrinking, a destination
// pixel averages the source it covers, each source pixel weighted by the
// part of it covered (positions in 1/dn of a source pixel). Enlarging, it
// takes the two source pixels nearest its centre, linearly (positions in
// 1/(2 dn)), and the outermost pixels repeat beyond the centres of the
// edge pixels.
Axis MakeAxis(std::int64_t dn, std::int64_t sn, bool mirror, int from, int to) {
  Axis a;
  a.total = dn < sn ? sn : dn > sn ? 2 * dn : 1;
  a.start.reserve(static_cast<std::size_t>(to - from) + 1);
  auto tap = [&a](std::int64_t j, std::int64_t w) {
    a.source.push_back(static_cast<int>(j));
    a.weight.push_back(w);
  };
  for (int i = from; i < to; ++i) {
    a.start.push_back(a.source.size());
    const std::int64_t k = mirror ? dn - 1 - i : i;
    if (dn < sn) {
      const std::int64_t lo = k * sn, hi = (k + 1) * sn;
      for (std::int64_t j = lo / dn; j * dn < hi; ++j) tap(j, std::min(hi, (j + 1) * dn) - std::max(lo, j * dn));
    } else if (dn > sn) {
      const std::int64_t at = (2 * k + 1) * sn - dn;
      std::int64_t j = FloorDiv(at, 2 * dn), frac = at - j * 2 * dn;
      if (j < 0) j = 0, frac = 0;
      if (j >= sn - 1) j = sn - 1, frac = 0;
      tap(j, 2 * dn - frac);
      if (frac > 0) tap(j + 1, frac);
    } else {
      tap(k, 1);
    }
  }
  a.start.push_back(a.source.size());
  return a;
}

// Sides beyond this are drawn with the plain mapping: the exact weights of
// the smooth one would no longer fit 64-bit sums.
constexpr int kMaxSmoothSide = 1 << 20;

// Draws `picture` scaled onto the visible part of `dest` (not at natural
// size on both axes) with smooth filtering, blending by its opacity with
// premultiplied colours so that the colour of transparent pixels does not
// bleed into their neighbours.
void DrawSmooth(gfx::Canvas& canvas, const gfx::Rect& dest, const gfx::Rect& visible, const Picture& picture) {
  const gfx::Rect d = dest.Normalized();
  const Axis ax = MakeAxis(d.Width(), picture.Width(), dest.right < dest.left, visible.left - d.left,
                           visible.right - d.left);
  const Axis ay = MakeAxis(d.Height(), picture.Height(), dest.bottom < dest.top, visible.top - d.top,
                           visible.bottom - d.top);
  const std::int64_t total = ax.total * ay.total;
  const bool opaque = picture.Opaque();
  const int vw = visible.Width(), vh = visible.Height();
  const std::size_t pw = static_cast<std::size_t>(picture.pixels.Width());
  // Taps around the pixels of a picture that has them only in part add
  // nothing: the picture is transparent there.
  const int px0 = picture.left, px1 = picture.left + picture.pixels.Width();
  const int py0 = picture.top, py1 = picture.top + picture.pixels.Height();
  // Per destination pixel of a row: red, green, blue (times opacity when
  // the picture has any) and opacity.
  std::vector<std::int64_t> across(static_cast<std::size_t>(vw) * 4), sums(static_cast<std::size_t>(vw) * 4);
  gfx::Bitmap result(vw, vh);
  const gfx::Bitmap& target = canvas.Target();
  for (int y = 0; y < vh; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    const auto yu = static_cast<std::size_t>(y);
    for (std::size_t t = ay.start[yu]; t < ay.start[yu + 1]; ++t) {
      const int sy = ay.source[t];
      if (sy < py0 || sy >= py1) continue;
      const gfx::Pixel* row = picture.pixels.Row(sy - py0);
      const std::uint8_t* alpha =
          picture.alpha.empty() ? nullptr : picture.alpha.data() + static_cast<std::size_t>(sy - py0) * pw;
      for (int x = 0; x < vw; ++x) {
        const auto xu = static_cast<std::size_t>(x);
        std::int64_t r = 0, g = 0, b = 0, o = 0;
        for (std::size_t u = ax.start[xu]; u < ax.start[xu + 1]; ++u) {
          if (ax.source[u] < px0 || ax.source[u] >= px1) continue;
          const auto sx = static_cast<std::size_t>(ax.source[u] - px0);
          const std::int64_t w = ax.weight[u];
          const std::int64_t k = alpha ? w * alpha[sx] : opaque ? w : w * 255;
          r += k * gfx::RedOf(row[sx]);
          g += k * gfx::GreenOf(row[sx]);
          b += k * gfx::BlueOf(row[sx]);
          o += k;
        }
        const std::int64_t wy = ay.weight[t];
        std::int64_t* s = &sums[xu * 4];
        s[0] += wy * r, s[1] += wy * g, s[2] += wy * b, s[3] += wy * o;
      }
    }
    gfx::Pixel* out = result.Row(y);
    const gfx::Pixel* under = target.Row(visible.top + y) + visible.left;
    for (int x = 0; x < vw; ++x) {
      const std::int64_t* s = &sums[static_cast<std::size_t>(x) * 4];
      if (opaque) {
        auto mean = [total](std::int64_t v) { return static_cast<unsigned>((v + total / 2) / total); };
        out[x] = gfx::Rgb(mean(s[0]), mean(s[1]), mean(s[2]));
      } else {
        // Colour sums carry the opacity (up to 255) as a factor; s[3] is
        // the opacity sum. What the picture leaves uncovered shows the target.
        const std::int64_t full = 255 * total, left = full - s[3];
        auto mix = [full, left](std::int64_t v, unsigned back) {
          return static_cast<unsigned>((2 * (v + back * left) + full) / (2 * full));
        };
        out[x] = gfx::Rgb(mix(s[0], gfx::RedOf(under[x])), mix(s[1], gfx::GreenOf(under[x])),
                          mix(s[2], gfx::BlueOf(under[x])));
      }
    }
  }
  canvas.Copy(visible.left, visible.top, result, result.Bounds());
}

// The plain mapping of `pixels` (with their opacity, when `alpha` is not
// empty) onto `dest`.
void DrawPlain(gfx::Canvas& canvas, const gfx::Rect& dest, const gfx::Bitmap& pixels,
               const std::vector<std::uint8_t>& alpha) {
  if (alpha.empty()) {
    canvas.StretchCopy(dest, pixels, pixels.Bounds());
    return;
  }
  // Stretch the pixels and the opacity into buffers covering the visible
  // part of the destination, with the same mapping as the plain copy, blend
  // them over the target there and copy the result back through the
  // canvas, which applies its clip.
  const gfx::Rect visible = dest.Normalized().Intersect(canvas.Target().Bounds());
  if (visible.Empty() || dest.Width() == 0 || dest.Height() == 0) return;
  const gfx::Rect shifted = dest.Offset(-visible.left, -visible.top);
  gfx::Bitmap colour(visible.Width(), visible.Height());
  gfx::Canvas(colour).StretchCopy(shifted, pixels, pixels.Bounds());
  gfx::Bitmap opacity_in(pixels.Width(), pixels.Height());
  for (int y = 0; y < pixels.Height(); ++y)
    for (int x = 0; x < pixels.Width(); ++x)
      opacity_in.At(x, y) = alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.Width()) +
                                  static_cast<std::size_t>(x)];
  gfx::Bitmap opacity(visible.Width(), visible.Height());
  gfx::Canvas(opacity).StretchCopy(shifted, opacity_in, opacity_in.Bounds());

  gfx::Bitmap result(visible.Width(), visible.Height());
  const gfx::Bitmap& target = canvas.Target();
  for (int y = 0; y < visible.Height(); ++y) {
    const gfx::Pixel* under = target.Row(visible.top + y) + visible.left;
    const gfx::Pixel* over = colour.Row(y);
    const gfx::Pixel* a = opacity.Row(y);
    gfx::Pixel* out = result.Row(y);
    for (int x = 0; x < visible.Width(); ++x) {
      const unsigned k = a[x];
      if (k == 255) {
        out[x] = over[x];
      } else if (k == 0) {
        out[x] = under[x];
      } else {
        auto mix = [k](unsigned top, unsigned bottom) { return (top * k + bottom * (255 - k) + 127) / 255; };
        out[x] = gfx::Rgb(mix(gfx::RedOf(over[x]), gfx::RedOf(under[x])),
                          mix(gfx::GreenOf(over[x]), gfx::GreenOf(under[x])),
                          mix(gfx::BlueOf(over[x]), gfx::BlueOf(under[x])));
      }
    }
  }
  canvas.Copy(visible.left, visible.top, result, result.Bounds());
}

}  // namespace

void DrawPicture(gfx::Canvas& canvas, const gfx::Rect& dest, const Picture& picture) {
  if (picture.pixels.Empty()) return;
  const std::int64_t dw = std::abs(std::int64_t{dest.right} - dest.left);
  const std::int64_t dh = std::abs(std::int64_t{dest.bottom} - dest.top);
  if ((dw != picture.Width() || dh != picture.Height()) && dw <= kMaxSmoothSide && dh <= kMaxSmoothSide) {
    const gfx::Rect visible = dest.Normalized().Intersect(canvas.Target().Bounds());
    if (!visible.Empty()) DrawSmooth(canvas, dest, visible, picture);
    return;
  }
  if (picture.Whole()) {
    DrawPlain(canvas, dest, picture.pixels, picture.alpha);
    return;
  }
  // Only the part with pixels is drawn, where the whole picture would put
  // it: exactly at natural size, mirrored with the destination.
  const auto map = [](std::int64_t from, std::int64_t to, std::int64_t at, std::int64_t whole) {
    return static_cast<int>(from + at * (to - from) / whole);
  };
  const std::int64_t w = picture.Width(), h = picture.Height();
  const gfx::Rect part{map(dest.left, dest.right, picture.left, w), map(dest.top, dest.bottom, picture.top, h),
                       map(dest.left, dest.right, picture.left + picture.pixels.Width(), w),
                       map(dest.top, dest.bottom, picture.top + picture.pixels.Height(), h)};
  DrawPlain(canvas, part, picture.pixels, picture.alpha);
}

}  // namespace gs::imaging

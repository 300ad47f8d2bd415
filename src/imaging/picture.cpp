#include "imaging/picture.h"

#include <algorithm>
#include <array>
#include <string>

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
  if (!picture.alpha.empty() &&
      picture.alpha.size() != static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height()))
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
    picture.pixels = DecodeJpeg(bytes, shown);
  } else if (e == "gif") {
    picture = DecodeGif(bytes);
  } else if (e == "png") {
    picture = DecodePng(bytes);
  } else if (e == "ico") {
    picture = DecodeIco(bytes);
  } else if (e == "wmf" || e == "emf") {
    if (!hook) throw UnsupportedPicture("no metafile decoder on this platform");
    picture = hook(e, bytes);
    CheckPicture(picture);
  } else {
    throw UnsupportedPicture("no decoder for the extension '" + std::string(extension) + "'");
  }
  // A mask that hides nothing is dropped so that drawing takes the plain path.
  if (std::all_of(picture.alpha.begin(), picture.alpha.end(), [](std::uint8_t a) { return a == 255; }))
    picture.alpha.clear();
  return picture;
}

void DrawPicture(gfx::Canvas& canvas, const gfx::Rect& dest, const Picture& picture) {
  if (picture.pixels.Empty()) return;
  if (picture.Opaque()) {
    canvas.StretchCopy(dest, picture.pixels, picture.pixels.Bounds());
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
  gfx::Canvas(colour).StretchCopy(shifted, picture.pixels, picture.pixels.Bounds());
  gfx::Bitmap opacity_in(picture.Width(), picture.Height());
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) opacity_in.At(x, y) = picture.Alpha(x, y);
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

}  // namespace gs::imaging

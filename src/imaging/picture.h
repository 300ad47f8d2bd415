#pragma once
// Pictures of the slideshow, decoded by file extension, and drawing them
// over a background.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/canvas.h"
#include "imaging/error.h"

namespace gs::imaging {

struct Picture {
  gfx::Bitmap pixels;
  // Opacity of each of `pixels`, row by row: 0 lets the background through,
  // 255 covers it, values between blend (the alpha channel of 32-bit
  // icons). Empty when all of them are opaque.
  std::vector<std::uint8_t> alpha;

  // The picture's size and where `pixels` lie on it, when they cover only
  // part of it (a GIF whose frame is smaller than its screen); the rest is
  // transparent and takes no memory. Zero sizes: the size of the pixels.
  int full_width = 0;
  int full_height = 0;
  int left = 0;
  int top = 0;

  int Width() const { return full_width > 0 ? full_width : pixels.Width(); }
  int Height() const { return full_height > 0 ? full_height : pixels.Height(); }
  // True when the pixels cover the whole picture.
  bool Whole() const {
    return left == 0 && top == 0 && pixels.Width() == Width() && pixels.Height() == Height();
  }
  bool Opaque() const { return alpha.empty() && Whole(); }
  bool Inside(int x, int y) const {
    return x >= left && y >= top && x - left < pixels.Width() && y - top < pixels.Height();
  }
  // Colour and opacity at a point of the picture; around the pixels the
  // picture is transparent black.
  gfx::Pixel At(int x, int y) const { return Inside(x, y) ? pixels.At(x - left, y - top) : gfx::Pixel{0}; }
  std::uint8_t Alpha(int x, int y) const {
    if (!Inside(x, y)) return 0;
    return alpha.empty() ? std::uint8_t{255}
                         : alpha[static_cast<std::size_t>(y - top) * static_cast<std::size_t>(pixels.Width()) +
                                 static_cast<std::size_t>(x - left)];
  }
  bool Transparent(int x, int y) const { return Alpha(x, y) == 0; }

  // The picture's own size, from which fitting it to the screen is worked
  // out; larger than the pixels kept when a large file was decoded smaller
  // for the size it is shown at. Zero: the size of the pixels.
  int natural_width = 0;
  int natural_height = 0;
  int NaturalWidth() const { return natural_width > 0 ? natural_width : Width(); }
  int NaturalHeight() const { return natural_height > 0 ? natural_height : Height(); }
};

// The size a picture will be shown at, for decoders that can save work by
// decoding a large picture smaller. Zero or negative sides mean the
// picture's own size.
struct ShownSize {
  int width = 0;
  int height = 0;
};

// Decodes the metafile kinds ("wmf", "emf"), which only the platform can
// render. It receives the extension in lower case without the dot, and the
// size the picture will be shown at, at which a drawing stays sharp; the
// picture it returns keeps the metafile's own size as its natural size.
using MetafileHook = std::function<Picture(std::string_view extension, std::span<const std::uint8_t> bytes,
                                           ShownSize shown)>;

// Extensions with or without the leading dot, in any case.
bool IsPictureExtension(std::string_view extension);  // bmp ico wmf emf jpg jpeg gif png
bool IsVideoExtension(std::string_view extension);    // avi mpeg mpg

// Decodes a picture file by its extension. Throws UnsupportedPicture for an
// extension without a decoder (metafiles when `hook` is empty) and
// DecodeError for damaged or oversized files. With a `shown` size a JPEG
// file at least twice as large may come back smaller, but never smaller
// than `shown` (see DecodeJpeg), and the hook may draw a metafile at that
// size; other kinds come at their own size.
Picture DecodePicture(std::string_view extension, std::span<const std::uint8_t> bytes,
                      const MetafileHook& hook = {}, ShownSize shown = {});

// Draws the picture stretched onto `dest` within the canvas's clip; inverted
// rectangles mirror, as with gfx::Canvas::StretchCopy. Drawn smaller, each
// pixel is the average of the picture's pixels it covers (by covered area);
// drawn larger, it is interpolated linearly between the two nearest
// pixels on each axis; at natural size the pixels are copied as they are.
// Transparent pixels leave the target as it was, partly transparent ones
// blend with it.
void DrawPicture(gfx::Canvas& canvas, const gfx::Rect& dest, const Picture& picture);

}  // namespace gs::imaging

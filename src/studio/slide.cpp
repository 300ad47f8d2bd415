/*
 * Builds a preview in stages: ItemBytes reads the stored bytes, DecodeForScreen turns them into a
 * picture, ComposeSlide paints background and picture at full screen size, and DrawSlideScaled
 * shrinks the result into the window's bitmap. PreviewRect works out separately where that smaller
 * image fits. No state is kept between calls.
 */
#include "studio/slide.h"

#include <exception>

#include "background/gradient.h"
#include "gfx/canvas.h"
#include "slideshow/geometry.h"

namespace gs::studio {

std::vector<std::uint8_t> ItemBytes(platform::FileSystem& files, const ItemSource& source) {
  auto file = files.OpenRead(source.path);
  // A negative size means "from the offset to the end of the file". An offset past the end makes
  // the result negative (1000 - 1200 = -200), which the next check refuses along with anything
  // over 1 GiB, before memory is allocated.
  const std::int64_t size = source.size < 0 ? file->Size() - source.offset : source.size;
  if (size < 0 || size > (std::int64_t{1} << 30)) throw platform::FileError("'" + source.path + "' cannot be read");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  file->Seek(source.offset);
  file->Read(bytes);
  file->Close();
  return bytes;
}

gfx::Bitmap ComposeSlide(const Defaults& defaults, const imaging::Picture* picture, const imaging::Picture* background,
                         int width, int height) {
  gfx::Bitmap slide(width, height);
  gfx::Canvas canvas(slide);
  // The size test also keeps the loops finite, since a zero width or height would be a step of 0.
  // An 800 x 600 tile on 1920 x 1080 starts at x 0, 800, 1600 and y 0, 600, the last ones reaching
  // past the edges.
  if (background && background->Width() > 0 && background->Height() > 0) {
    const int w = background->Width();
    const int h = background->Height();
    for (int y = 0; y < height; y += h)
      for (int x = 0; x < width; x += w) imaging::DrawPicture(canvas, {x, y, x + w, y + h}, *background);
  } else {
    background::DrawGradient(canvas, background::GradientStyleFromPayload(defaults.gradient_style), defaults.color1,
                             defaults.color2, slide.Bounds());
  }
  // Placement uses the natural size because a photo decoded for the screen may hold fewer pixels
  // than the original.
  if (picture && picture->NaturalWidth() > 0 && picture->NaturalHeight() > 0) {
    imaging::DrawPicture(
        canvas,
        slideshow::PictureRect(defaults.show.Stretch, width, height, picture->NaturalWidth(), picture->NaturalHeight()),
        *picture);
  }
  return slide;
}

std::optional<imaging::Picture> DecodeForScreen(platform::FileSystem& files, const Item& item,
                                                const ScreenShape& screen, const imaging::MetafileHook& metafiles) {
  // Tested before anything is read, so a video's bytes are not loaded just to be turned down.
  if (!imaging::IsPictureExtension(item.ext)) return std::nullopt;
  try {
    return imaging::DecodePicture(item.ext, ItemBytes(files, item.source), metafiles, {screen.width, screen.height});
  } catch (const std::exception&) {
    // Drawn as the show draws a picture it cannot load: not at all.
    return std::nullopt;
  }
}

// Tries the full width first and falls back to the full height. For 1920 x 1080 in a 400 x 200
// area, the height would be 225, so it becomes 200 and the width 355, giving {22, 0, 377, 200}. A
// side that rounds down to 0 gives an empty rectangle.
gfx::Rect PreviewRect(const ScreenShape& screen, int width, int height) {
  int w = width;
  int h = w * screen.height / screen.width;
  if (h > height) {
    h = height;
    w = h * screen.width / screen.height;
  }
  if (w <= 0 || h <= 0) return {};
  const int left = (width - w) / 2;
  const int top = (height - h) / 2;
  return {left, top, left + w, top + h};
}

// Takes the slide by value and moves it into a Picture, so a caller that is done with it can pass
// it with std::move and spare a copy.
void DrawSlideScaled(gfx::Bitmap& target, gfx::Bitmap slide) {
  imaging::Picture whole;
  whole.pixels = std::move(slide);
  gfx::Canvas canvas(target);
  imaging::DrawPicture(canvas, target.Bounds(), whole);
}

}  // namespace gs::studio

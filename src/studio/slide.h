#pragma once
// A slide of the document as the show draws it, for the windows' previews:
// the background (the gradient, or the background picture tiled) and the
// picture fitted by the display mode, composed at the size of a chosen
// screen and then drawn smaller into the window.
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/geometry.h"
#include "imaging/picture.h"
#include "platform/files.h"
#include "studio/document.h"

namespace gs::studio {

// The screens the previews offer: the slide is composed at the screen's
// size, as the show composes it (a picture that is not resized keeps its
// size on the screen), and then shown smaller.
struct ScreenShape {
  const char* caption;
  int width;
  int height;
};
inline constexpr ScreenShape kScreenShapes[] = {
    {"16:9 (1920 x 1080)", 1920, 1080}, {"16:10 (1920 x 1200)", 1920, 1200}, {"4:3 (1024 x 768)", 1024, 768}};
inline constexpr int kScreenShapeCount = static_cast<int>(std::size(kScreenShapes));

// The slide on a width x height screen with the author's display mode and
// gradient. `picture` is null for a video or a picture that cannot be read
// (the background alone), `background` null when the saver has none.
gfx::Bitmap ComposeSlide(const Defaults& defaults, const imaging::Picture* picture, const imaging::Picture* background,
                         int width, int height);

// The bytes of an item, wherever the document keeps them.
std::vector<std::uint8_t> ItemBytes(platform::FileSystem& files, const ItemSource& source);

// An item decoded as the show decodes it for `screen` (a large photo may
// come smaller); nothing for a video, a melody or a picture that cannot be
// read, which the show does not draw either.
std::optional<imaging::Picture> DecodeForScreen(platform::FileSystem& files, const Item& item,
                                                const ScreenShape& screen, const imaging::MetafileHook& metafiles = {});

// The largest rectangle of the screen's shape inside an area of
// width x height, centred in it; empty when the area is.
gfx::Rect PreviewRect(const ScreenShape& screen, int width, int height);

// `slide` (a whole screen) drawn into all of `target`.
void DrawSlideScaled(gfx::Bitmap& target, gfx::Bitmap slide);

}  // namespace gs::studio

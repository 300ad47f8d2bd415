#include "qt/studio/slide_preview.h"

#include <algorithm>

#include "background/gradient.h"
#include "gfx/canvas.h"
#include "qt/qt_platform.h"
#include "slideshow/geometry.h"

namespace gs::qt::studio {

std::vector<std::uint8_t> ItemBytes(platform::FileSystem& files, const gs::studio::ItemSource& source) {
  auto file = files.OpenRead(source.path);
  const std::int64_t size = source.size < 0 ? file->Size() - source.offset : source.size;
  if (size < 0 || size > (std::int64_t{1} << 30)) throw platform::FileError("'" + source.path + "' cannot be read");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  file->Seek(source.offset);
  file->Read(bytes);
  file->Close();
  return bytes;
}

gfx::Bitmap ComposeSlide(const gs::studio::Defaults& defaults, const imaging::Picture* picture,
                         const imaging::Picture* background, int width, int height) {
  gfx::Bitmap slide(width, height);
  gfx::Canvas canvas(slide);
  if (background && background->Width() > 0 && background->Height() > 0) {
    const int w = background->Width();
    const int h = background->Height();
    for (int y = 0; y < height; y += h)
      for (int x = 0; x < width; x += w) imaging::DrawPicture(canvas, {x, y, x + w, y + h}, *background);
  } else {
    background::DrawGradient(canvas, background::GradientStyleFromPayload(defaults.gradient_style), defaults.color1,
                             defaults.color2, slide.Bounds());
  }
  if (picture && picture->NaturalWidth() > 0 && picture->NaturalHeight() > 0) {
    imaging::DrawPicture(canvas,
                         slideshow::PictureRect(defaults.show.Stretch, width, height, picture->NaturalWidth(),
                                                picture->NaturalHeight()),
                         *picture);
  }
  return slide;
}

SlidePreview::SlidePreview(platform::FileSystem& files, QWidget* parent)
    : QWidget(parent), files_(files), image_(new QtImage(this)) {
  setMinimumSize(160, 120);
}

void SlidePreview::SetSlide(const gs::studio::Defaults& defaults, gs::studio::ItemPtr picture,
                            gs::studio::ItemPtr background) {
  defaults_ = defaults;
  picture_item_ = std::move(picture);
  background_item_ = std::move(background);
  Compose();
}

void SlidePreview::SetShape(int shape_index) {
  shape_ = std::clamp(shape_index, 0, static_cast<int>(std::size(kScreenShapes)) - 1);
  // Decoded again for the new screen.
  picture_key_.reset();
  background_key_.reset();
  Compose();
}

void SlidePreview::resizeEvent(QResizeEvent*) { Compose(); }

const imaging::Picture* SlidePreview::Decoded(const gs::studio::ItemPtr& item,
                                              std::optional<imaging::Picture>& cache,
                                              std::optional<gs::studio::ItemSource>& key) {
  if (!item || !imaging::IsPictureExtension(item->ext)) return nullptr;
  if (key != item->source) {
    key = item->source;
    cache.reset();
    try {
      // As the show decodes it for the screen: a large photo may come smaller.
      const ScreenShape& screen = kScreenShapes[shape_];
      cache = imaging::DecodePicture(item->ext, ItemBytes(files_, item->source), {}, {screen.width, screen.height});
    } catch (const std::exception&) {
      // Drawn as the show draws a picture it cannot load: not at all.
    }
  }
  return cache ? &*cache : nullptr;
}

void SlidePreview::Compose() {
  const ScreenShape& shape = kScreenShapes[shape_];
  // As large as the area allows, in the screen's shape.
  int w = width();
  int h = w * shape.height / shape.width;
  if (h > height()) {
    h = height();
    w = h * shape.width / shape.height;
  }
  if (w <= 0 || h <= 0) return;
  const imaging::Picture* picture = Decoded(picture_item_, picture_, picture_key_);
  const imaging::Picture* background = Decoded(background_item_, background_, background_key_);
  imaging::Picture slide;
  slide.pixels = ComposeSlide(defaults_, picture, background, shape.width, shape.height);
  image_->Resize(w, h);
  image_->move((width() - w) / 2, (height() - h) / 2);
  gfx::Canvas canvas(image_->Picture());
  imaging::DrawPicture(canvas, {0, 0, w, h}, slide);
  image_->Invalidate({0, 0, w, h});
  image_->update();
}

}  // namespace gs::qt::studio

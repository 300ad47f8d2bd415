#include "qt/studio/slide_preview.h"

#include <algorithm>

#include "background/gradient.h"
#include "gfx/canvas.h"
#include "qt/qt_platform.h"
#include "slideshow/geometry.h"

namespace gs::qt::studio {

gfx::Bitmap ComposeSlide(const Draft& draft, const imaging::Picture* picture, const imaging::Picture* background,
                         int width, int height) {
  gfx::Bitmap slide(width, height);
  gfx::Canvas canvas(slide);
  if (background && background->Width() > 0 && background->Height() > 0) {
    const int w = background->Width();
    const int h = background->Height();
    for (int y = 0; y < height; y += h)
      for (int x = 0; x < width; x += w) imaging::DrawPicture(canvas, {x, y, x + w, y + h}, *background);
  } else {
    background::DrawGradient(canvas, background::GradientStyleFromPayload(draft.defaults.GradientStyle),
                             draft.defaults.BackColor1, draft.defaults.BackColor2, slide.Bounds());
  }
  if (picture && picture->NaturalWidth() > 0 && picture->NaturalHeight() > 0) {
    imaging::DrawPicture(canvas,
                         slideshow::PictureRect(draft.defaults.Stretch, width, height, picture->NaturalWidth(),
                                                picture->NaturalHeight()),
                         *picture);
  }
  return slide;
}

SlidePreview::SlidePreview(QWidget* parent) : QWidget(parent), image_(new QtImage(this)) {
  setMinimumSize(160, 120);
}

void SlidePreview::SetSlide(const Draft& draft, int index) {
  draft_ = draft;
  index_ = index >= 0 && index < static_cast<int>(draft_.pictures.size()) ? index : -1;
  Compose();
}

void SlidePreview::SetShape(int shape_index) {
  shape_ = std::clamp(shape_index, 0, static_cast<int>(std::size(kScreenShapes)) - 1);
  // Decoded again for the new screen.
  picture_key_ = background_key_ = nullptr;
  Compose();
}

void SlidePreview::resizeEvent(QResizeEvent*) { Compose(); }

const imaging::Picture* SlidePreview::Decoded(const FileRef& file, std::optional<imaging::Picture>& cache,
                                              FileRef& key) {
  if (!file || !imaging::IsPictureExtension(file->ext)) return nullptr;
  if (key != file) {
    key = file;
    cache.reset();
    try {
      // As the show decodes it for the screen: a large photo may come smaller.
      const ScreenShape& screen = kScreenShapes[shape_];
      cache = imaging::DecodePicture(file->ext, file->bytes, {}, {screen.width, screen.height});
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
  const imaging::Picture* picture =
      index_ >= 0 ? Decoded(draft_.pictures[static_cast<std::size_t>(index_)], picture_, picture_key_) : nullptr;
  const imaging::Picture* background = Decoded(draft_.background, background_, background_key_);
  imaging::Picture slide;
  slide.pixels = ComposeSlide(draft_, picture, background, shape.width, shape.height);
  image_->Resize(w, h);
  image_->move((width() - w) / 2, (height() - h) / 2);
  gfx::Canvas canvas(image_->Picture());
  imaging::DrawPicture(canvas, {0, 0, w, h}, slide);
  image_->Invalidate({0, 0, w, h});
  image_->update();
}

}  // namespace gs::qt::studio

/*
 * Shows a slide composed at a chosen screen shape and scaled into the widget. SetSlide(),
 * SetShape() and a resize all end in Compose(), which gets both pictures through Decoded(), so a
 * picture is read again only when its source or the shape has changed.
 */
#include "qt/studio/slide_preview.h"

#include <algorithm>

#include "qt/qt_platform.h"

namespace gs::qt::studio {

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
  // An index of -1, as a combo box reports with nothing chosen, becomes 0.
  shape_ = std::clamp(shape_index, 0, static_cast<int>(std::size(kScreenShapes)) - 1);
  // Decoded again for the new screen.
  picture_key_.reset();
  background_key_.reset();
  Compose();
}

void SlidePreview::resizeEvent(QResizeEvent*) { Compose(); }

const imaging::Picture* SlidePreview::Decoded(const gs::studio::ItemPtr& item, std::optional<imaging::Picture>& cache,
                                              std::optional<gs::studio::ItemSource>& key) {
  if (!item) return nullptr;
  // The key is set even if decoding then gives no picture, so a failure is not tried again at each
  // resize.
  if (key != item->source) {
    key = item->source;
    cache = gs::studio::DecodeForScreen(files_, *item, kScreenShapes[shape_]);
  }
  return cache ? &*cache : nullptr;
}

void SlidePreview::Compose() {
  const ScreenShape& shape = kScreenShapes[shape_];
  // As large as the area allows, in the screen's shape.
  const gfx::Rect place = gs::studio::PreviewRect(shape, width(), height());
  const int w = place.right - place.left;
  const int h = place.bottom - place.top;
  if (w <= 0 || h <= 0) return;
  const imaging::Picture* picture = Decoded(picture_item_, picture_, picture_key_);
  const imaging::Picture* background = Decoded(background_item_, background_, background_key_);
  image_->Resize(w, h);
  image_->move(place.left, place.top);
  // Composed at the full size of the screen first and scaled to w by h after, so the fitting
  // matches what that screen would show.
  gs::studio::DrawSlideScaled(image_->Picture(),
                              ComposeSlide(defaults_, picture, background, shape.width, shape.height));
  image_->Invalidate({0, 0, w, h});
  image_->update();
}

}  // namespace gs::qt::studio

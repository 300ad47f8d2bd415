#pragma once
// The selected slide as the show draws it, at the shape of a chosen screen:
// the background (gradient or tiled picture) and the picture fitted by the
// display mode, composed by the core's own functions.
#include <QWidget>
#include <optional>

#include "gfx/bitmap.h"
#include "imaging/picture.h"
#include "platform/files.h"
#include "studio/document.h"
#include "studio/slide.h"

namespace gs::qt {
class QtImage;
}

namespace gs::qt::studio {

// The slide's composition is the core's, shared with the Windows window.
using gs::studio::ComposeSlide;
using gs::studio::ItemBytes;
using gs::studio::kScreenShapes;
using gs::studio::ScreenShape;

class SlidePreview : public QWidget {
 public:
  explicit SlidePreview(platform::FileSystem& files, QWidget* parent = nullptr);
  // The slide `picture` (null: none selected, the background alone).
  void SetSlide(const gs::studio::Defaults& defaults, gs::studio::ItemPtr picture, gs::studio::ItemPtr background);
  void SetShape(int shape_index);
  int Shape() const { return shape_; }
  // The control that shows the composed slide.
  QtImage& Image() { return *image_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Compose();
  const imaging::Picture* Decoded(const gs::studio::ItemPtr& item, std::optional<imaging::Picture>& cache,
                                  std::optional<gs::studio::ItemSource>& key);

  platform::FileSystem& files_;
  QtImage* image_;
  gs::studio::Defaults defaults_;
  gs::studio::ItemPtr picture_item_, background_item_;
  int shape_ = 0;
  // Where the last pictures decoded were read from, so that an edit of the
  // settings does not decode them again (a save moves an item's bytes).
  std::optional<gs::studio::ItemSource> picture_key_, background_key_;
  std::optional<imaging::Picture> picture_, background_;
};

}  // namespace gs::qt::studio

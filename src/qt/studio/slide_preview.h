#pragma once
// The selected slide as the show draws it, at the shape of a chosen screen:
// the background (gradient or tiled picture) and the picture fitted by the
// display mode, composed by the core's own functions.
#include <QWidget>
#include <optional>

#include "gfx/bitmap.h"
#include "imaging/picture.h"
#include "qt/studio/draft.h"

namespace gs::qt {
class QtImage;
}

namespace gs::qt::studio {

// The screens the preview offers: the slide is composed at the screen's
// size, as the show composes it (a picture that is not resized keeps its
// size on the screen), and then shown smaller.
struct ScreenShape {
  const char* caption;
  int width;
  int height;
};
inline constexpr ScreenShape kScreenShapes[] = {
    {"16:9 (1920 x 1080)", 1920, 1080}, {"16:10 (1920 x 1200)", 1920, 1200}, {"4:3 (1024 x 768)", 1024, 768}};

// The slide on a width x height screen. `picture` is null for a video or a
// picture that cannot be read (the background alone), `background` null
// when the saver has none.
gfx::Bitmap ComposeSlide(const Draft& draft, const imaging::Picture* picture, const imaging::Picture* background,
                         int width, int height);

class SlidePreview : public QWidget {
 public:
  explicit SlidePreview(QWidget* parent = nullptr);
  // The slide `index` of `draft` (-1: none selected, the background alone).
  void SetSlide(const Draft& draft, int index);
  void SetShape(int shape_index);
  int Shape() const { return shape_; }
  // The control that shows the composed slide.
  QtImage& Image() { return *image_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Compose();
  const imaging::Picture* Decoded(const FileRef& file, std::optional<imaging::Picture>& cache, FileRef& key);

  QtImage* image_;
  Draft draft_;
  int index_ = -1;
  int shape_ = 0;
  // The last pictures decoded, so that an edit of the settings does not
  // decode them again.
  FileRef picture_key_, background_key_;
  std::optional<imaging::Picture> picture_, background_;
};

}  // namespace gs::qt::studio

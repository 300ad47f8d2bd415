#pragma once
// An image control off screen at full-HD size, for timing effects without a
// front-end.
#include "gfx/bitmap.h"
#include "platform/platform.h"

namespace gs::bench {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class NullImage : public platform::ImageControl {
 public:
  NullImage() : picture_(kWidth, kHeight) {}
  gfx::Bitmap& Picture() override { return picture_; }
  int Width() const override { return kWidth; }
  int Height() const override { return kHeight; }
  void Invalidate(const gfx::Rect&) override {}

 private:
  gfx::Bitmap picture_;
};

}  // namespace gs::bench

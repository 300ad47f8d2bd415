/*
 * Computes transition step counts and centred rectangles in whole pixels. Floating-point ratios
 * only decide which side limits a fit; the sizes themselves come from MulDivTrunc.
 */
#include "slideshow/geometry.h"

#include <algorithm>
#include <cstdint>

namespace gs::slideshow {
namespace {

// a * b / c with the product in 64 bits, so large pictures cannot overflow
// it; the quotient truncates toward zero.
int MulDivTrunc(int a, int b, int c) {
  return static_cast<int>(static_cast<std::int64_t>(a) * b / c);
}

}  // namespace

int TransitionStepsFor(int effect_speed, int width) {
  static constexpr int kSteps800[10] = {800, 600, 400, 200, 100, 60, 40, 20, 8, 4};
  static constexpr int kSteps1024[10] = {1024, 768, 400, 256, 128, 64, 32, 16, 8, 4};
  const int speed = std::clamp(effect_speed, 1, 10);
  if (width == 800) return kSteps800[speed - 1];
  if (width == 1024) return kSteps1024[speed - 1];
  // Width 1280 at speed 3 gives 426, rounded down to 424; a width under four times the speed gives
  // 0.
  return width / speed / 4 * 4;
}

gfx::Rect PictureRect(int mode, int bw, int bh, int pw, int ph) {
  if (mode == kStretch) return {0, 0, bw, bh};
  if (mode == kResize) {
    if (pw <= 0 || ph <= 0) throw std::invalid_argument("picture without pixels");
    const double rh = static_cast<double>(bh) / ph;
    const double rw = static_cast<double>(bw) / pw;
    // The smaller ratio limits the fit. A 1000 x 1000 picture on 1024 x 768 has 0.768 against
    // 1.024, so it is 768 wide and spans 128 to 896.
    if (rh < rw) {
      const int w = MulDivTrunc(bh, pw, ph);
      return {bw / 2 - w / 2, 0, bw / 2 + w / 2, bh};
    }
    const int h = MulDivTrunc(bw, ph, pw);
    return {0, bh / 2 - h / 2, bw, bh / 2 + h / 2};
  }
  // A picture larger than the bitmap gets negative edges: 1000 on 800 starts at -100.
  const int left = (bw - pw) / 2;
  const int top = (bh - ph) / 2;
  return {left, top, left + pw, top + ph};
}

PanelBounds VideoPanelBounds(int mode, int ww, int wh, int sw, int sh, int vw, int vh) {
  if (mode == kStretch) return {0, 0, ww, wh};
  if (mode == kResize) {
    if (vw <= 0 || vh <= 0) throw std::invalid_argument("video without a size");
    const double rh = static_cast<double>(sh) / vh;
    const double rw = static_cast<double>(sw) / vw;
    // The screen's ratios choose the limiting side, while the window's size sets the panel's.
    if (rh < rw) {
      const int width = MulDivTrunc(wh, vw, vh);
      return {(ww - width) / 2, 0, width, wh};
    }
    const int height = MulDivTrunc(ww, vh, vw);
    return {0, (wh - height) / 2, ww, height};
  }
  return {sw / 2 - vw / 2, sh / 2 - vh / 2, vw, vh};
}

}  // namespace gs::slideshow

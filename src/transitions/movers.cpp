/*
 * Advances two kinds of moving rectangle by one animation frame and copies the part of the source
 * each one shows to the target canvas. Init stores the start, the velocity and borrowed pointers
 * to source and target, which must outlive the stepping. Step counts down and keeps positions
 * fractional, rounding only for drawing, so rounding errors do not add up. A slide moves before it
 * draws, a fold draws before it moves.
 */
#include "transitions/movers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace gs::transitions {

namespace {

// Positions stay far inside int so that sums of a few of them cannot overflow.
constexpr double kLimit = 1 << 28;

[[noreturn]] void OutOfRange() { throw std::range_error("transition geometry out of range"); }

// One span of a slide: where the displaced piece lands inside [lo, hi] and
// which part of the piece that is.
struct SlideSpan {
  int dest0, dest1, src0, src1;
  bool drawable;
};

// A negative offset pushes the piece out past lo, a positive one past hi. With lo 0 and hi 100,
// offset -30 gives d = 70, so source 30..100 lands on 0..70; offset 30 puts source 0..70 on
// 30..100. An offset longer than the span leaves nothing drawable.
SlideSpan Span(double offset, int lo, int hi) {
  if (offset < 0) {
    const int d = NearestChecked(hi + offset);
    return {lo, d, lo + hi - d, hi, d >= lo};
  }
  const int d = NearestChecked(lo + offset);
  return {d, hi, lo, lo + hi - d, d <= hi};
}

bool Within(double v, int limit) { return v >= 0 && v <= limit; }

// Copies r except where it overlaps `skip`: up to four strips.
void CopyExcept(gfx::Canvas& target, const gfx::Bitmap& source, const gfx::Rect& r,
                const gfx::Rect& skip) {
  const gfx::Rect o = r.Intersect(skip);
  if (o.Empty()) {
    target.CopySame(source, r);
    return;
  }
  // The strips above and below take the full width, the side strips only the overlap's rows, so no
  // pixel is copied twice.
  if (o.top > r.top) target.CopySame(source, {r.left, r.top, r.right, o.top});
  if (o.bottom < r.bottom) target.CopySame(source, {r.left, o.bottom, r.right, r.bottom});
  if (o.left > r.left) target.CopySame(source, {r.left, o.top, o.left, o.bottom});
  if (o.right < r.right) target.CopySame(source, {o.right, o.top, r.right, o.bottom});
}

}  // namespace

int NearestChecked(double v) {
  // The negated less-than also catches NaN, which fails the comparison, so the cast below stays
  // within int.
  if (!(std::fabs(v) < kLimit)) OutOfRange();
  return static_cast<int>(std::nearbyint(v));
}

int NearestChecked(long double v) {
  if (!(std::fabs(v) < kLimit)) OutOfRange();
  return static_cast<int>(std::nearbyint(v));
}

int CeilChecked(double v) {
  if (!(std::fabs(v) < kLimit)) OutOfRange();
  return static_cast<int>(std::ceil(v));
}

void TSlide::Init(int offset_x0, int offset_y0, int steps, double velocity_x, double velocity_y,
                  int piece_left, int piece_top, int piece_right, int piece_bottom,
                  EffectContext& image, const gfx::Bitmap& source) {
  offset_x_ = offset_x0;
  offset_y_ = offset_y0;
  steps_left_ = steps;
  velocity_x_ = velocity_x;
  velocity_y_ = velocity_y;
  piece_left_ = piece_left;
  piece_right_ = piece_right;
  piece_top_ = piece_top;
  piece_bottom_ = piece_bottom;
  source_ = &source;
  target_ = &image.target;
  image_width_ = image.width;
  image_height_ = image.height;
}

bool TSlide::Step() {
  if (steps_left_ <= 0) return false;
  --steps_left_;
  offset_x_ += velocity_x_;
  offset_y_ += velocity_y_;
  const SlideSpan h = Span(offset_x_, piece_left_, piece_right_);
  const SlideSpan v = Span(offset_y_, piece_top_, piece_bottom_);
  if (h.drawable && v.drawable) {
    const gfx::Rect src{std::min(h.src0, h.src1), std::min(v.src0, v.src1),
                        std::max(h.src0, h.src1), std::max(v.src0, v.src1)};
    target_->Copy(std::min(h.dest0, h.dest1), std::min(v.dest0, v.dest1), *source_, src);
  }
  return steps_left_ > 0;
}

void TFold::Init(int x0, int y0, int extent_x, int extent_y, int steps, double velocity_x,
                 double velocity_y, EffectContext& image, const gfx::Bitmap& source) {
  x_ = x0;
  y_ = y0;
  extent_x_ = extent_x;
  extent_y_ = extent_y;
  steps_left_ = steps;
  velocity_x_ = velocity_x;
  velocity_y_ = velocity_y;
  source_ = &source;
  target_ = &image.target;
  image_width_ = image.width;
  image_height_ = image.height;
}

bool TFold::Step() {
  if (steps_left_ <= 0) return false;
  --steps_left_;
  const double x1 = x_ + extent_x_;
  const double y1 = y_ + extent_y_;
  // Each axis needs an edge inside the picture, borders included; a frame that fails this still
  // moves and counts down.
  if ((Within(x_, image_width_) || Within(x1, image_width_)) &&
      (Within(y_, image_height_) || Within(y1, image_height_))) {
    // Extents may be negative: x 100 with extent -10 gives 90..100.
    const gfx::Rect r{NearestChecked(std::min(x_, x1)), NearestChecked(std::min(y_, y1)),
                      NearestChecked(std::max(x_, x1)), NearestChecked(std::max(y_, y1))};
    if (skip_repeats_) {
      CopyExcept(*target_, *source_, r, last_drawn_);
      last_drawn_ = r;
    } else {
      target_->CopySame(*source_, r);
    }
  }
  // Moving after the draw means X() and Y() give the next rectangle's start once Step returns.
  x_ += velocity_x_;
  y_ += velocity_y_;
  return steps_left_ > 0;
}

}  // namespace gs::transitions

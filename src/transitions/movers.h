#pragma once
// Movers: the small moving parts many effects are built from. A TSlide is a
// piece of a picture that moves into (or out of) its home rectangle and shows
// only what lies inside that rectangle; a TFold is a rectangle travelling
// over the screen that uncovers the new picture under it. Each is filled
// once by Init and advanced by Step, one step per animation frame.
#include <array>
#include <cstddef>
#include <stdexcept>

#include "transitions/effect.h"

namespace gs::transitions {

class TSlide {
 public:
  // The piece is given as left, top, right, bottom; `source` holds the
  // pixels the piece shows, at its home position.
  void Init(int offset_x0, int offset_y0, int steps, double velocity_x, double velocity_y,
            int piece_left, int piece_top, int piece_right, int piece_bottom, EffectContext& image,
            const gfx::Bitmap& source);
  // Moves, then draws the displaced piece clipped to its home rectangle.
  // True while steps are left.
  bool Step();

  int StepsLeft() const { return steps_left_; }
  double OffsetX() const { return offset_x_; }
  double OffsetY() const { return offset_y_; }

 private:
  int image_width_ = 0;
  int image_height_ = 0;
  int steps_left_ = 0;
  double offset_x_ = 0;
  double offset_y_ = 0;
  double velocity_x_ = 0;
  double velocity_y_ = 0;
  int piece_left_ = 0;
  int piece_right_ = 0;
  int piece_top_ = 0;
  int piece_bottom_ = 0;
  const gfx::Bitmap* source_ = nullptr;
  gfx::Canvas* target_ = nullptr;
};

class TFold {
 public:
  // The rectangle spans x0 .. x0 + extent_x and y0 .. y0 + extent_y, in
  // either direction.
  void Init(int x0, int y0, int extent_x, int extent_y, int steps, double velocity_x,
            double velocity_y, EffectContext& image, const gfx::Bitmap& source);
  // Copies the source under the rectangle, then moves. True while steps are
  // left (false already on the last drawing step).
  bool Step();
  // Leaves out, from each copy, the part this fold copied in its last
  // drawing step. Only for folds whose target nothing else draws on but
  // folds copying the same source: there those pixels still hold the source.
  void SkipRepeats() { skip_repeats_ = true; }

  int StepsLeft() const { return steps_left_; }
  double X() const { return x_; }
  double Y() const { return y_; }

 private:
  int image_width_ = 0;
  int image_height_ = 0;
  int steps_left_ = 0;
  double x_ = 0;
  double y_ = 0;
  double extent_x_ = 0;
  double extent_y_ = 0;
  double velocity_x_ = 0;
  double velocity_y_ = 0;
  const gfx::Bitmap* source_ = nullptr;
  gfx::Canvas* target_ = nullptr;
  bool skip_repeats_ = false;
  gfx::Rect last_drawn_{};
};

// The movers of one effect routine: filled slots come first, and a group
// step offers one step to every filled mover (also to those that have
// finished) and tells whether any has steps left.
template <class Mover, std::size_t Slots>
class MoverSlots {
 public:
  // The next empty slot; throws std::length_error when all are taken.
  Mover& Add();
  int Count() const { return count_; }
  Mover& operator[](int i) { return slots_[static_cast<std::size_t>(i)]; }

  bool StepAll() {
    bool any = false;
    for (int i = 0; i < count_; ++i) any = slots_[static_cast<std::size_t>(i)].Step() || any;
    return any;
  }

 private:
  std::array<Mover, Slots> slots_{};
  int count_ = 0;
};

template <class Mover, std::size_t Slots>
Mover& MoverSlots<Mover, Slots>::Add() {
  if (count_ >= static_cast<int>(Slots)) throw std::length_error("no free mover slot");
  return slots_[static_cast<std::size_t>(count_++)];
}

// The slide family's movers: 40 slides, then 2 folds.
struct SlideMovers {
  MoverSlots<TSlide, 40> slides;
  MoverSlots<TFold, 2> folds;
  bool StepMovers() {
    const bool s = slides.StepAll();
    const bool f = folds.StepAll();
    return s || f;
  }
};

// The unfold family's movers: 40 folds are stepped.
struct FoldMovers {
  MoverSlots<TFold, 40> folds;
  bool StepMovers() { return folds.StepAll(); }
};

// The frame loop the mover families share: a step of every mover, then,
// unless all are done or a stop was asked for, the sleep and the messages.
template <class Movers>
void PlayMovers(EffectContext& ctx, Movers& movers) {
  for (;;) {
    if (!movers.StepMovers() || ctx.StopRequested()) return;
    ctx.SleepAndProcess();
  }
}

// Transition geometry as the effects define it, with conversions that
// refuse values no picture position can have (instead of overflowing).
int NearestChecked(double v);
int NearestChecked(long double v);
int CeilChecked(double v);
// Step counts accepted by the mover families; other values animate nothing
// and leave the picture to the dispatcher's final full draw.
constexpr int kMaxSteps = 1 << 20;

}  // namespace gs::transitions

#include <algorithm>

#include <gtest/gtest.h>

#include "transitions/effect.h"
#include "transitions/frame_recorder.h"

namespace gs::transitions {
namespace {

using testing::FrameRecorder;
using testing::InPlaceMismatch;
using testing::NewCode;
using testing::OldCode;

// How many steps each slide effect lasts: S, one more for "Door Open", and
// S + 9 x (S div 4) for the staggered ones. An effect processes messages
// between its steps, so it has one processing point less than steps.
TEST(SlideEffects, LastTheirNumberOfSteps) {
  FrameRecorder rec(100, 80);
  for (int S : {4, 8}) {
    for (int id = 1; id <= 22; ++id) {
      int steps = S;
      if (id == 10) steps = S + 1;
      if (id == 14 || id == 16 || id == 19 || id == 20) steps = S + 9 * (S / 4);
      const auto r = rec.Run(id, S);
      EXPECT_EQ(r.frames, steps - 1) << "id " << id << " S " << S;
      EXPECT_EQ(r.final_picture, rec.new_picture) << id;
    }
  }
  EXPECT_EQ(rec.Run(14, 4).frames, 12);  // the staggered ones take 13 steps at S = 4
}

// The frames of an effect whose pieces move only sideways: row 0 of every
// frame as a list of codes; the other rows show the same columns.
void ExpectFrames(int effect_id, int width, int height, int steps,
                  const std::vector<std::vector<gfx::Pixel>>& rows_by_frame) {
  FrameRecorder rec(width, height);
  rec.keep_frames = true;
  const auto r = rec.Run(effect_id, steps);
  ASSERT_EQ(r.kept.size(), rows_by_frame.size());
  for (std::size_t f = 0; f < rows_by_frame.size(); ++f)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // The table gives row 0; every row shows the same columns.
        const gfx::Pixel want = rows_by_frame[f][static_cast<std::size_t>(x)] + (static_cast<gfx::Pixel>(y) << 11);
        ASSERT_EQ(r.kept[f].At(x, y), want) << "frame " << f + 1 << " x " << x << " y " << y;
      }
  EXPECT_EQ(r.final_picture, rec.new_picture);
}

constexpr gfx::Pixel N(int x) { return NewCode(x, 0); }
constexpr gfx::Pixel O(int x) { return OldCode(x, 0); }

TEST(SlideEffects, SlideFromLeftRoundsHalvesToEven) {
  // W = 10, S = 4: the offset runs -7.5, -5, -2.5; its right edge lands at
  // nearest(2.5) = 2, 5 and nearest(7.5) = 8.
  ExpectFrames(5, 10, 3, 4,
               {{N(8), N(9), O(2), O(3), O(4), O(5), O(6), O(7), O(8), O(9)},
                {N(5), N(6), N(7), N(8), N(9), O(5), O(6), O(7), O(8), O(9)},
                {N(2), N(3), N(4), N(5), N(6), N(7), N(8), N(9), O(8), O(9)}});
}

TEST(SlideEffects, DoorCloseHalvesMeetAtHalfTheOddWidth) {
  // W = 11: the halves are columns 0..4 and 5..10, moving 1.375 per step.
  ExpectFrames(9, 11, 3, 4,
               {{N(4), O(1), O(2), O(3), O(4), O(5), O(6), O(7), O(8), N(5), N(6)},
                {N(2), N(3), N(4), O(3), O(4), O(5), O(6), N(5), N(6), N(7), N(8)},
                {N(1), N(2), N(3), N(4), O(4), O(5), N(5), N(6), N(7), N(8), N(9)}});
}

TEST(SlideEffects, DoorOpenMovesTheOldHalvesOutBehindTwoFolds) {
  // W = 11: the old halves start displaced by nearest(+-1.375) = +-1 and
  // move out by 1.375 per step; the folds, 2 wide, start at 4 and 6.
  ExpectFrames(10, 11, 3, 4,
               {{O(0), O(1), O(2), O(3), N(4), N(5), O(6), O(7), O(8), O(9), O(10)},
                {O(2), O(3), O(4), N(3), N(4), N(5), N(6), O(5), O(6), O(7), O(8)},
                {O(3), N(1), N(2), N(3), N(4), N(5), N(6), N(7), N(8), O(6), O(7)},
                {N(0), N(1), N(2), N(3), N(4), N(5), N(6), N(7), N(8), N(9), O(5)}});
}

TEST(SlideEffects, FallingColumnsArriveOneAfterAnother) {
  // W = 20, H = 8, S = 4: column i (x = 2i - 2, 2i - 1) starts at
  // 6(i - 1) - 8i and moves 2 rows per step for 4 + (i - 1) steps.
  FrameRecorder rec(20, 8);
  int frames = 0;
  rec.on_frame = [&](int f, const gfx::Bitmap& pic) {
    frames = f;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 20; ++x) {
        const int i = x / 2 + 1;
        const int offset = 6 * (i - 1) - 8 * i + 2 * std::min(f, 4 + i - 1);
        const gfx::Pixel want = y < 8 + offset ? NewCode(x, y - offset) : OldCode(x, y);
        ASSERT_EQ(pic.At(x, y), want) << "frame " << f << " x " << x << " y " << y;
      }
  };
  EXPECT_EQ(rec.Run(14, 4).final_picture, rec.new_picture);
  EXPECT_EQ(frames, 12);
}

// Without the dispatcher's final draw: the staircase pieces of 19 and 20
// tile the picture once they stand in place.
TEST(SlideEffects, StaircasePiecesTileThePicture) {
  for (int variant : {19, 20}) {
    FrameRecorder rec(100, 40);
    rec.image.Picture() = rec.old_picture;
    rec.engine.TransitionSteps = 4;
    EffectContext ctx(rec.engine, rec.image, rec.new_picture, 0);
    SlideEffect(ctx, variant);
    EXPECT_EQ(InPlaceMismatch(rec.image.Picture(), [](int, int) { return true; }), "") << variant;
    EXPECT_EQ(rec.pump.process_count, 12);
  }
}

}  // namespace
}  // namespace gs::transitions

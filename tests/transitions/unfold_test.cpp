#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "transitions/effect.h"
#include "transitions/frame_recorder.h"
#include "transitions/unfold_rows.h"

namespace gs::transitions {
namespace {

using testing::FrameRecorder;
using testing::InPlaceMismatch;

// Steps of every unfold, line, sweep and download effect on 100 x 80 with
// S = 8, from the largest Steps among its folds. Line variants with their
// own M: M = 8 for 43..46 and 57..60, max(4, 8 div 3) = 4 for 61 and 62,
// min(8 div 4, 80 div 4) = 2 for 63 and 64.
TEST(UnfoldEffects, LastTheirNumberOfSteps) {
  const int steps[] = {
      8,  9,  8,  9,  8,  9,  9,  9,  9,  9,  10, 9,  9,  44, 9,  44, 9,  9,  19, 19,  // 23..42
      8,  8,  16, 16, 16, 17, 17, 16, 9,  16, 17, 17, 16, 9,                            // 43..56
      16, 16, 16, 16, 41, 41, 8,  8};                                                  // 57..64
  FrameRecorder rec(100, 80);
  for (int id = 23; id <= 64; ++id) {
    const auto r = rec.Run(id, 8);
    EXPECT_EQ(r.frames, steps[id - 23] - 1) << "id " << id;
    EXPECT_EQ(r.final_picture, rec.new_picture) << id;
  }
}

// Plays an effect and checks every frame against is_new(frame, x, y).
void ExpectSweep(int id, int width, int height, int steps, int frames,
                 const std::function<bool(int, int, int)>& is_new) {
  FrameRecorder rec(width, height);
  int seen = 0;
  rec.on_frame = [&](int f, const gfx::Bitmap& pic) {
    seen = f;
    const std::string m = InPlaceMismatch(pic, [&](int x, int y) { return is_new(f, x, y); });
    ASSERT_EQ(m, "") << "id " << id << " frame " << f;
  };
  const auto r = rec.Run(id, steps);
  EXPECT_EQ(seen, frames) << id;
  EXPECT_EQ(r.final_picture, rec.new_picture) << id;
}

TEST(UnfoldEffects, FromLeftCopiesOneBandPerStep) {
  // 1024 / 64 = 16-pixel bands at x = 0, 16, 32 ...
  ExpectSweep(23, 1024, 768, 64, 63, [](int f, int x, int) { return x < 16 * f; });
}

TEST(UnfoldEffects, FromRightTakesOneStepMore) {
  // The 65th step copies a band left of the picture.
  ExpectSweep(24, 1024, 768, 64, 64, [](int f, int x, int) { return x >= 1024 - 16 * f; });
}

TEST(UnfoldEffects, MiddleToSidesStartsAtHalfTheOddWidth) {
  // W = 1023, S = 64: bands ceil(7.99) = 8 wide on both sides of x = 511.
  FrameRecorder rec(1023, 10);
  rec.keep_frames = true;
  const auto r = rec.Run(32, 64);
  ASSERT_FALSE(r.kept.empty());
  EXPECT_EQ(InPlaceMismatch(r.kept[0], [](int x, int) { return x >= 503 && x < 519; }), "");
}

TEST(UnfoldEffects, AllCornersGrowFourQuarterRectangles) {
  // 100 x 80, S = 8: quarter-size folds start diagonally beyond the corners
  // and move (6.25, 5) per step toward the centre, so after step f each
  // corner shows the new picture up to nearest(6.25 (f - 1)) columns and
  // 5 (f - 1) rows in.
  ExpectSweep(33, 100, 80, 8, 9, [](int f, int x, int y) {
    const int a = static_cast<int>(std::nearbyint(6.25 * (f - 1)));
    const int a2 = static_cast<int>(std::nearbyint(100 - 6.25 * (f - 1)));
    const int b = 5 * (f - 1), b2 = 80 - 5 * (f - 1);
    return (x < a || x >= a2) && (y < b || y >= b2);
  });
}

TEST(UnfoldEffects, FallingColumnsStartFurtherUpOneAfterAnother) {
  // W = 1024, H = 768, S = 4: column k spans x = nearest(102.4 k) .. + 103,
  // starts nearest(-384 k) rows up (-3456 for column 9), moves 192 rows per
  // step for 4 + 2k steps; 22 steps in all.
  ExpectSweep(36, 1024, 768, 4, 21, [](int f, int x, int y) {
    for (int k = 0; k < 10; ++k) {
      const int left = static_cast<int>(std::nearbyint(k * 1024 / 10.0));
      if (x < left || x >= left + 103) continue;
      if (y < -384 * k + 192 * std::min(f, 4 + 2 * k)) return true;
    }
    return false;
  });
}

TEST(UnfoldEffects, ColumnsHorizontallyStaggerTheirStepCounts) {
  const unfold::Rows rows = unfold::UnfoldRows(unfold::Geometry(1024, 768, 64), 19);
  const int expected[] = {64, 74, 83, 93, 102, 112, 122, 131, 141, 150};
  ASSERT_EQ(rows.size(), 20u);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(rows[static_cast<std::size_t>(k)].steps, expected[k]) << "left band " << k;
    EXPECT_EQ(rows[static_cast<std::size_t>(10 + k)].steps, expected[k]) << "right band " << k;
  }
  // Row 1 (y = 76 .. 152; row 0 reaches down to 76): its left band stops
  // after 74 steps at x = 929, its right band (m = 9) has come from
  // x = 3328 down to 943 after 149 steps, so a gap of old picture remains
  // at the last processing point.
  FrameRecorder rec(1024, 768);
  rec.on_frame = [&](int f, const gfx::Bitmap& pic) {
    if (f != 149) return;
    for (int y = 77; y < 153; ++y)
      for (int x = 0; x < 1024; ++x)
        ASSERT_EQ(testing::IsOld(pic.At(x, y)), x >= 929 && x < 943) << x << "," << y;
  };
  EXPECT_EQ(rec.Run(41, 64).frames, 149);
}

TEST(LineEffects, VerticalLinesFromSidesDrawHalfStepStripes) {
  // W = 1024, S = 64: the left band draws [16j, 16j + 8) in step j + 1, the
  // right band [1016 - 16j, 1024 - 16j).
  ExpectSweep(43, 1024, 16, 64, 63, [](int f, int x, int) {
    if (x % 16 < 8) return x / 16 + 1 <= f;
    return (1040 - x) / 16 <= f;
  });
  // W = 800, S = 800: M = 400, one-pixel stripes two pixels apart.
  ExpectSweep(43, 800, 4, 800, 399, [](int f, int x, int) {
    if (x % 2 == 0) return x / 2 + 1 <= f;
    return (799 - x) / 2 + 1 <= f;
  });
}

TEST(LineEffects, HorizontalLinesFromLeftSweepOddRowsInASecondPass) {
  // H = 768: rows of R = 24; the odd rows' bands start one width further out.
  ExpectSweep(47, 1024, 768, 64, 127, [](int f, int x, int y) {
    if ((y / 24) % 2 == 0) return x < 16 * f;
    return x < 16 * (f - 64);
  });
}

TEST(LineEffects, CrossLinesStartFromTheirCorner) {
  // 100 x 80, S = 8: M = 8; the first vertical band is ceil(6.25) = 7 wide,
  // the first horizontal band covers rows 79 - 5 .. 79.
  FrameRecorder rec(100, 80);
  rec.keep_frames = true;
  const auto r = rec.Run(57, 8);
  EXPECT_EQ(r.frames, 15);
  EXPECT_EQ(InPlaceMismatch(r.kept[0], [](int x, int y) { return x < 7 || (y >= 74 && y < 79); }), "");
}

TEST(SweepEffects, SweepFromLeftSweepsColumnsOneAfterAnother) {
  // 100 x 40, S = 4: M = 4; column k (10 wide) is swept in steps 4k + 1 ..
  // 4k + 4, 10 rows per step, downward for even k and upward for odd k.
  ExpectSweep(61, 100, 40, 4, 40, [](int f, int x, int y) {
    const int k = x / 10;
    const int rows = std::clamp(10 * (f - 4 * k), 0, 40);
    return k % 2 == 0 ? y < rows : y >= 40 - rows;
  });
}

TEST(DownloadEffects, EachPassRevealsItsShareOfTheBands) {
  // S = 4: M = 1 and B = ceil(W / 4): one quarter per step.
  for (int w : {1024, 1023})
    ExpectSweep(63, w, 8, 4, 3, [](int f, int x, int) { return x < 256 * f; });
  ExpectSweep(64, 16, 100, 4, 3, [](int f, int, int y) { return y < 25 * f; });
  // The preview's 152 x 112 with S = 32: M = min(8, 28) = 8, 32 steps.
  FrameRecorder rec(152, 112);
  EXPECT_EQ(rec.Run(63, 32).frames, 31);
}

TEST(UnfoldEffects, StopRequestEndsTheLoopAfterOneMoreStep) {
  // Without the dispatcher's final draw: 16 wide, S = 4, a stop asked for at
  // the first processing point leaves two 4-pixel bands.
  FrameRecorder rec(16, 4);
  rec.image.Picture() = rec.old_picture;
  rec.engine.TransitionSteps = 4;
  rec.pump.on_process = [&](int) { rec.engine.StopRequested = true; };
  EffectContext ctx(rec.engine, rec.image, rec.new_picture, 0);
  UnfoldEffect(ctx, 1);
  EXPECT_EQ(rec.pump.process_count, 1);
  EXPECT_EQ(InPlaceMismatch(rec.image.Picture(), [](int x, int) { return x < 8; }), "");
}

}  // namespace
}  // namespace gs::transitions

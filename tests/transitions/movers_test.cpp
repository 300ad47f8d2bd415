#include "transitions/movers.h"

#include <algorithm>
#include <stdexcept>

#include <gtest/gtest.h>

#include "transitions/frame_recorder.h"

namespace gs::transitions {
namespace {

using testing::CodedPicture;
using testing::NewCode;
using testing::OldCode;

// A 10 x 6 image control showing the old coded picture; movers copy from the
// new coded picture.
class MoverTest : public ::testing::Test {
 protected:
  MoverTest() : image(10, 6), engine(pump), source(CodedPicture(10, 6, false)) { ResetScreen(); }
  void ResetScreen() { image.Picture() = CodedPicture(10, 6, true); }
  // Pixels of the screen that show the new picture, as a bounding rectangle
  // (after checking that every one of them shows it unmoved).
  gfx::Rect NewPixelsInPlace() {
    gfx::Rect r{};
    bool any = false;
    const gfx::Bitmap& p = image.Picture();
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x) {
        if (p.At(x, y) == OldCode(x, y)) continue;
        EXPECT_EQ(p.At(x, y), NewCode(x, y)) << x << "," << y;
        r = any ? gfx::Rect{std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
                            std::max(r.bottom, y + 1)}
                : gfx::Rect{x, y, x + 1, y + 1};
        any = true;
      }
    return r;
  }

  platform::FakeImageControl image;
  platform::FakeMessagePump pump;
  Transitions engine;
  gfx::Bitmap source;
  EffectContext ctx{engine, image, source, 0};
};

TEST_F(MoverTest, SlideWithoutStepsNeverDraws) {
  TSlide s;
  s.Init(0, 0, 0, 1, 1, 0, 0, 10, 6, ctx, source);
  EXPECT_FALSE(s.Step());
  EXPECT_EQ(NewPixelsInPlace(), gfx::Rect{});
}

TEST_F(MoverTest, SlideMovesBeforeDrawingAndClipsToItsHome) {
  // Piece (1,1)-(5,4) starting 3 right and 2 up, moving (-1, +1) per step.
  TSlide s;
  s.Init(3, -2, 2, -1, 1, 1, 1, 5, 4, ctx, source);
  EXPECT_TRUE(s.Step());
  // Displaced (2, -1): the piece's pixels (1..2, 2..3) land at (3..4, 1..2).
  const gfx::Bitmap& p = image.Picture();
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool drawn = x >= 3 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(p.At(x, y), drawn ? NewCode(x - 2, y + 1) : OldCode(x, y)) << x << "," << y;
    }
  EXPECT_FALSE(s.Step());
  EXPECT_DOUBLE_EQ(s.OffsetX(), 1);
  EXPECT_DOUBLE_EQ(s.OffsetY(), 0);
}

TEST_F(MoverTest, SlideDisplacedByItsWidthOrMoreDrawsNothingButKeepsStepping) {
  TSlide s;
  s.Init(0, 0, 3, -4, 0, 2, 0, 6, 6, ctx, source);
  EXPECT_TRUE(s.Step());  // displaced exactly its width: an empty copy
  EXPECT_TRUE(s.Step());  // further: nothing
  EXPECT_FALSE(s.Step());
  EXPECT_EQ(NewPixelsInPlace(), gfx::Rect{});
}

TEST_F(MoverTest, SlideArrivingWithATinyRemainderDrawsTheWholePiece) {
  TSlide s;
  s.Init(-1, 0, 1, 1 - 1e-13, 0, 2, 1, 6, 5, ctx, source);
  EXPECT_FALSE(s.Step());
  EXPECT_LT(s.OffsetX(), 0);
  EXPECT_EQ(NewPixelsInPlace(), (gfx::Rect{2, 1, 6, 5}));
}

TEST_F(MoverTest, FoldDrawsThenMovesAndReportsItsLastStep) {
  TFold f;
  f.Init(2, 1, 3, 2, 1, 5, 0, ctx, source);
  EXPECT_FALSE(f.Step());
  EXPECT_EQ(NewPixelsInPlace(), (gfx::Rect{2, 1, 5, 3}));
  EXPECT_DOUBLE_EQ(f.X(), 7);
  ResetScreen();
  EXPECT_FALSE(f.Step());  // no steps left: neither draws nor moves
  EXPECT_DOUBLE_EQ(f.X(), 7);
  EXPECT_EQ(NewPixelsInPlace(), gfx::Rect{});
}

TEST_F(MoverTest, FoldRoundsHalvesToEven) {
  // Negative extent: the rectangle spans from X - 2 to X.
  TFold f;
  f.Init(2, 0, -2, 6, 3, 2.5, 0, ctx, source);
  EXPECT_TRUE(f.Step());
  EXPECT_EQ(NewPixelsInPlace(), (gfx::Rect{0, 0, 2, 6}));
  ResetScreen();
  EXPECT_TRUE(f.Step());  // X = 4.5: 2.5 .. 4.5 rounds to 2 .. 4
  EXPECT_EQ(NewPixelsInPlace(), (gfx::Rect{2, 0, 4, 6}));
}

TEST_F(MoverTest, FoldIsDrawnOnlyWithAnUnroundedEdgeInsideOnBothAxes) {
  const struct {
    int x0, y0, ex, ey;
    double vx;
    bool drawn_on_second_step;
  } cases[] = {
      {0, 0, 11, 6, -0.4, false},  // -0.4 .. 10.6: both edges outside, though they round inside
      {0, 0, 10, 6, -0.4, true},   // -0.4 .. 9.6
      {-1, 0, 12, 6, 0, false},    // -1 .. 11: wider than the picture on both sides
      {0, -1, 4, 8, 0, false},     // rows -1 .. 7
      {0, 7, 4, -8, 0, false},     // rows -1 .. 7 given from the bottom
      {0, 6, 4, -7, 0, true},      // rows -1 .. 6: an edge on the border counts as inside
  };
  for (const auto& c : cases) {
    TFold f;
    f.Init(c.x0, c.y0, c.ex, c.ey, 2, c.vx, 0, ctx, source);
    f.Step();
    ResetScreen();
    f.Step();
    EXPECT_EQ(NewPixelsInPlace() != gfx::Rect{}, c.drawn_on_second_step) << c.x0 << " " << c.ex;
    ResetScreen();
  }
}

TEST_F(MoverTest, GroupStepOffersEveryMoverAStepAndTellsWhetherAnyIsLeft) {
  SlideMovers m;
  m.slides.Add().Init(0, 0, 1, 0, 0, 0, 0, 1, 1, ctx, source);
  m.slides.Add().Init(0, 0, 3, 0, 0, 1, 0, 2, 1, ctx, source);
  m.folds.Add().Init(0, 0, 1, 1, 2, 0, 0, ctx, source);
  EXPECT_TRUE(m.StepMovers());
  EXPECT_TRUE(m.StepMovers());
  EXPECT_FALSE(m.StepMovers());
  EXPECT_EQ(m.slides[1].StepsLeft(), 0);
  EXPECT_EQ(m.folds[0].StepsLeft(), 0);
  EXPECT_FALSE(m.StepMovers());

  FoldMovers folds;
  for (int i = 0; i < 40; ++i) folds.folds.Add();
  EXPECT_THROW(folds.folds.Add(), std::length_error);
}

}  // namespace
}  // namespace gs::transitions

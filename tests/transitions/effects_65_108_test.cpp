// Effects 65..108 (line drops, boxes, ellipses, polygons, random patterns,
// sweeps), checked frame by frame against positions worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "transitions/frame_recorder.h"
#include "transitions/regions.h"
#include "transitions/transitions.h"

namespace gs::transitions {
namespace {

using testing::FrameRecorder;
using testing::IsOld;
using testing::NewCode;

bool Revealed(const gfx::Bitmap& f, int x, int y) { return f.At(x, y) == NewCode(x, y); }

int OldPixels(const gfx::Bitmap& f) {
  int n = 0;
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x) n += IsOld(f.At(x, y)) ? 1 : 0;
  return n;
}

// The pixels that differ between two frames, as a bounding box.
gfx::Rect Changed(const gfx::Bitmap& a, const gfx::Bitmap& b) {
  gfx::Rect box{b.Width(), b.Height(), 0, 0};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (a.At(x, y) != b.At(x, y)) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return box.Empty() ? gfx::Rect{} : box;
}

// Every effect of this range ends with the whole new picture, also when it
// is asked to stop at its first processing point.
TEST(Effects65To108, EndWithTheNewPictureAndStopWithinOneStep) {
  FrameRecorder rec(96, 64);
  for (int id = 65; id <= 108; ++id) {
    rec.on_frame = nullptr;
    const auto full = rec.Run(id, 8);
    EXPECT_GE(full.frames, 2) << id;
    EXPECT_EQ(full.final_picture, rec.new_picture) << id;

    rec.on_frame = [&](int n, const gfx::Bitmap&) {
      if (n == 1) rec.engine.StopRequested = true;
    };
    const auto stopped = rec.Run(id, 8);
    EXPECT_EQ(stopped.frames, 1) << id;
    EXPECT_EQ(stopped.final_picture, rec.new_picture) << id;
  }
}

// Tiny, thin and odd pictures, and step counts far above their size, still
// end (within the frame limits of each family) with the whole new picture.
TEST(Effects65To108, SmallPicturesAndLargeStepCountsFinish) {
  for (auto [w, h] :
       {std::pair{1, 1}, std::pair{2, 3}, std::pair{7, 5}, std::pair{33, 1}, std::pair{1, 40}}) {
    FrameRecorder rec(w, h);
    for (int steps : {4, 64, 1000}) {
      for (int id = 65; id <= 108; ++id) {
        const auto r = rec.Run(id, steps);
        EXPECT_EQ(r.final_picture, rec.new_picture) << id << " " << w << "x" << h << " S=" << steps;
        // Random patterns: a deck of at most 121 pieces here, and the cap S^3.
        const int limit =
            id >= 96 && id <= 100 ? std::min(steps * steps * steps, 121) : 4 * steps + 2;
        EXPECT_LE(r.frames, limit) << id << " " << w << "x" << h << " S=" << steps;
      }
    }
  }
}

// ---------------------------------------------------------------- line drops

// After frame k the reveal line stands at lines[k]: behind it the new
// picture, ahead of it the picture's line at the reveal line, repeated.
TEST(LineDrop, UncoversStripsAndStretchesTheRevealLine) {
  struct Case {
    int id, w, h;
    bool vertical_line;  // the line is a column
    bool ahead_is_below_or_right;
    int lines[3];
  };
  const Case cases[] = {
      {65, 800, 600, true, true, {200, 400, 600}},
      {66, 800, 600, true, false, {600, 400, 200}},
      {67, 800, 600, false, true, {150, 300, 450}},
      {68, 800, 600, false, false, {450, 300, 150}},
      // Reveal lines less than 60 rows from the far edge: the band reaches
      // past it and the second stretch changes nothing inside the picture.
      {67, 80, 100, false, true, {25, 50, 75}},
      {68, 80, 100, false, false, {75, 50, 25}},
  };
  for (const Case& c : cases) {
    FrameRecorder rec(c.w, c.h);
    rec.keep_frames = true;
    const auto r = rec.Run(c.id, 4, 5);
    ASSERT_EQ(r.frames, 3) << c.id;
    EXPECT_EQ(r.sleeps, (std::vector<int>{5, 5, 5})) << c.id;
    for (int k = 0; k < 3; ++k) {
      const int line = c.lines[k];
      int wrong = 0;
      for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
          const int along = c.vertical_line ? x : y;
          const bool ahead = c.ahead_is_below_or_right ? along >= line : along < line;
          const gfx::Pixel want = !ahead            ? NewCode(x, y)
                                  : c.vertical_line ? NewCode(line, y)
                                                    : NewCode(x, line);
          wrong += r.kept[static_cast<std::size_t>(k)].At(x, y) != want ? 1 : 0;
        }
      }
      EXPECT_EQ(wrong, 0) << "effect " << c.id << " " << c.w << "x" << c.h << " frame " << k;
    }
  }
}

// ---------------------------------------------------------------------- boxes

TEST(Box, OutGrowsByTwelveFrom12To408On800x600) {
  FrameRecorder rec(800, 600);
  int bad_frames = 0;
  rec.on_frame = [&](int n, const gfx::Bitmap& f) {
    // e = 12n, dy = nearest(12n * 0.75) = 9n; the box is everything revealed.
    const gfx::Rect box = gfx::Rect{400 - 12 * n, 300 - 9 * n, 400 + 12 * n, 300 + 9 * n};
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        if (Revealed(f, x, y) != box.Contains(x, y)) {
          ++bad_frames;
          return;
        }
  };
  const auto r = rec.Run(69, 64);
  EXPECT_EQ(r.frames, 34);
  EXPECT_EQ(bad_frames, 0);
}

TEST(Box, InRunsFrom412To16On800x600) {
  FrameRecorder rec(800, 600);
  rec.keep_frames = true;
  const auto r = rec.Run(70, 64);
  ASSERT_EQ(r.frames, 34);
  // e = 412: only the top and bottom strips touch the picture, rows 0..3
  // (300 - 309 + 13) and 587..599.
  const gfx::Bitmap& f0 = r.kept[0];
  EXPECT_TRUE(Revealed(f0, 0, 3) && Revealed(f0, 799, 3) && Revealed(f0, 400, 596));
  EXPECT_FALSE(Revealed(f0, 400, 4) || Revealed(f0, 0, 300) || Revealed(f0, 799, 300));
  // e = 400, dy = 300: side strips 12 wide, top and bottom strips 13 high.
  const gfx::Bitmap& f1 = r.kept[1];
  EXPECT_TRUE(Revealed(f1, 11, 300) && Revealed(f1, 788, 300) && Revealed(f1, 400, 12) &&
              Revealed(f1, 400, 587));
  EXPECT_FALSE(Revealed(f1, 12, 300) || Revealed(f1, 787, 300) || Revealed(f1, 400, 13) ||
               Revealed(f1, 400, 586));
  // e = 16, dy = 12: the last left strip is columns 384..395 around the centre.
  const gfx::Bitmap& last = r.kept[33];
  EXPECT_FALSE(Revealed(r.kept[32], 390, 300));
  EXPECT_TRUE(Revealed(last, 384, 300) && Revealed(last, 395, 300));
}

// Every frame shows exactly the union of all strips drawn so far: the
// frames of half-width e, with dy = nearest(e * H / W), s = W div S.
TEST(Box, InShowsTheUnionOfItsStripsInEveryFrame) {
  struct Case {
    int w, h, s;
  };
  for (const Case& c :
       {Case{800, 600, 4}, Case{101, 77, 64}, Case{90, 160, 8}, Case{333, 250, 16}}) {
    FrameRecorder rec(c.w, c.h);
    const int hw = c.w / 2, hh = c.h / 2, s = std::max(1, c.w / c.s);
    std::vector<char> shown(static_cast<std::size_t>(c.w) * c.h, 0);
    auto paint = [&](int l, int t, int r, int b) {
      for (int y = std::max(t, 0); y < std::min(b, c.h); ++y)
        for (int x = std::max(l, 0); x < std::min(r, c.w); ++x)
          shown[static_cast<std::size_t>(y) * c.w + x] = 1;
    };
    int e = hw + s, frames = 0, wrong = 0;
    rec.on_frame = [&](int, const gfx::Bitmap& f) {
      const int dy = static_cast<int>(std::nearbyint(e * (static_cast<double>(c.h) / c.w)));
      const int l = hw - e, r = hw + e, t = hh - dy, b = hh + dy;
      paint(l, t, l + s, b);
      paint(r - s, t, r, b);
      paint(l + s, t, r - s + 1, t + s + 1);
      paint(l + s, b - s - 1, r - s + 1, b);
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
          if (Revealed(f, x, y) != (shown[static_cast<std::size_t>(y) * c.w + x] != 0)) {
            ++wrong;
            y = c.h;
            break;
          }
      ++frames;
      e -= s;
    };
    rec.Run(70, c.s);
    EXPECT_EQ(frames, (hw + s) / s)
        << c.w << "x" << c.h << " S=" << c.s;  // e = hw + s down to >= s
    EXPECT_EQ(wrong, 0) << c.w << "x" << c.h << " S=" << c.s;
  }
}

TEST(Box, FourStepsOn800WideMakeTwoBoxesOutAndThreeFramesIn) {
  FrameRecorder rec(800, 600);
  EXPECT_EQ(rec.Run(69, 4).frames, 2);  // e = 200, 400
  EXPECT_EQ(rec.Run(70, 4).frames, 3);  // e = 600, 400, 200
}

// ------------------------------------------------------------------ ellipses

TEST(Ellipse, StepCountsFollowTwoThirdsAndOneAndAHalfOfS) {
  FrameRecorder rec(80, 60);
  for (int id = 71; id <= 76; ++id) {
    // S = 64: i > 42.67 first at 43; i > 96 first at 97.
    EXPECT_EQ(rec.Run(id, 64).frames, id <= 72 ? 44 : 98) << id;
    // S = 4: i > 2.67 at 3; i > 6 at 7.
    EXPECT_EQ(rec.Run(id, 4).frames, id <= 72 ? 4 : 8) << id;
  }
}

TEST(Ellipse, OutWithFourStepsCoversThePictureAtStepThree) {
  FrameRecorder rec(800, 600);
  rec.keep_frames = true;
  const auto r = rec.Run(71, 4, 3);
  ASSERT_EQ(r.frames, 4);
  EXPECT_EQ(r.sleeps, (std::vector<int>{3, 3, 3, 3}));
  EXPECT_EQ(OldPixels(r.kept[0]), 800 * 600);
  // Step 1: the ellipse in (200, 150, 600, 450).
  const gfx::Bitmap& f1 = r.kept[1];
  EXPECT_TRUE(Revealed(f1, 400, 300) && Revealed(f1, 205, 300) && Revealed(f1, 400, 155));
  EXPECT_FALSE(Revealed(f1, 195, 300) || Revealed(f1, 400, 145) || Revealed(f1, 0, 0));
  EXPECT_EQ(OldPixels(r.kept[3]), 0);
}

TEST(Ellipse, InShowsThePictureOutsideAShrinkingEllipse) {
  FrameRecorder rec(800, 600);
  rec.keep_frames = true;
  const auto r = rec.Run(72, 4);
  ASSERT_EQ(r.frames, 4);
  EXPECT_EQ(OldPixels(r.kept[0]), 800 * 600);  // k = 3: the box covers the picture
  // k = 2: the ellipse inscribed in the picture; its outside shows.
  const gfx::Bitmap& f1 = r.kept[1];
  EXPECT_TRUE(Revealed(f1, 0, 0) && Revealed(f1, 799, 599));
  EXPECT_FALSE(Revealed(f1, 400, 300) || Revealed(f1, 10, 300) || Revealed(f1, 400, 10));
  // k = 0: a box of no size, which still holds the pixel above and left of
  // the centre; the final draw then completes the picture.
  EXPECT_EQ(OldPixels(r.kept[3]), 1);
  EXPECT_FALSE(Revealed(r.kept[3], 399, 299));
  EXPECT_EQ(OldPixels(rec.image.Picture()), 0);
}

TEST(Ellipse, FromLeftGrowsUntilStep61ThenSquaresItsCorners) {
  FrameRecorder rec(800, 600);
  int wrong_growth = 0;
  rec.on_frame = [&](int n, const gfx::Bitmap& f) {
    const int i = n - 1;
    if (i >= 1 && i <= 61) {
      // Right end of the half ellipse at 13 i on the middle row.
      if (!Revealed(f, 13 * i - 2, 300)) ++wrong_growth;
      if (13 * i + 1 < 800 && Revealed(f, 13 * i + 1, 300)) ++wrong_growth;
    }
    // Step 62: corners of 690 x 517 still leave the far corners.
    if (i == 62) {
      EXPECT_FALSE(Revealed(f, 799, 0) || Revealed(f, 799, 599));
    }
    // e(90) = max(0, 800 - ceil(32.4 * 12.5 * 2)) = 0: the plain box
    // (-800, 0, 800, 601). The platform's rounded boxes leave out their last
    // column and row, so column 799 waits for the final draw.
    if (i == 90) {
      EXPECT_EQ(OldPixels(f), 600);
      EXPECT_FALSE(Revealed(f, 799, 0) || Revealed(f, 799, 599));
      EXPECT_TRUE(Revealed(f, 798, 0) && Revealed(f, 798, 599) && Revealed(f, 0, 599));
    }
  };
  const auto r = rec.Run(73, 64);
  EXPECT_EQ(r.frames, 98);  // i = 0..97
  EXPECT_EQ(wrong_growth, 0);
}

// ------------------------------------------------------------------ polygons

TEST(Polygon, EveryVariantHasSPlusOneFramesAndFrameZeroUncoversNothing) {
  FrameRecorder rec(160, 120);
  for (int id = 77; id <= 95; ++id) {
    if (id == 87) continue;  // "Triangles" has its own count
    int old_after_first = -1;
    rec.on_frame = [&](int n, const gfx::Bitmap& f) {
      if (n == 1) old_after_first = OldPixels(f);
    };
    const auto r = rec.Run(id, 16, 2);
    EXPECT_EQ(r.frames, 17) << id;
    EXPECT_EQ(r.sleeps, std::vector<int>(17, 2)) << id;
    EXPECT_EQ(old_after_first, 160 * 120) << id;
  }
}

TEST(Polygon, ClockHandRunsAroundTheBorderOneEdgePerQuarter) {
  constexpr int W = 1024, H = 768;
  FrameRecorder rec(W, H);
  std::vector<std::string> failures;
  rec.on_frame = [&](int n, const gfx::Bitmap& f) {
    const int i = n - 1;
    bool ok = true;
    if (i <= 4) {  // top edge: the row 0 is revealed exactly up to 256 i
      const int end = 256 * i;
      if (end > 0) ok &= Revealed(f, end - 1, 0);
      if (end < W) ok &= !Revealed(f, end, 0);
    } else if (i <= 8) {  // right edge down to 192 (i - 4)
      const int end = 192 * (i - 4);
      ok &= Revealed(f, W - 1, end - 3);
      if (end + 3 < H) ok &= !Revealed(f, W - 1, end + 3);
    } else if (i <= 12) {  // bottom edge leftwards to 1024 - 256 (i - 8)
      const int end = W - 256 * (i - 8);
      ok &= Revealed(f, end + 2, H - 1);
      if (end - 3 >= 0) ok &= !Revealed(f, end - 3, H - 1);
    } else {  // left edge upwards to 768 - 192 (i - 12)
      const int end = H - 192 * (i - 12);
      ok &= Revealed(f, 0, end + 2);
      if (end - 3 >= 0) ok &= !Revealed(f, 0, end - 3);
    }
    if (!ok) failures.push_back("frame " + std::to_string(i));
  };
  const auto r = rec.Run(83, 16);
  EXPECT_EQ(r.frames, 17);
  EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST(Polygon, QuarterClockToBottomRightPassesTheCornerInFrameTen) {
  constexpr int W = 1024, H = 768;
  FrameRecorder rec(W, H);
  rec.keep_frames = true;
  const auto r = rec.Run(88, 16);
  ASSERT_EQ(r.frames, 17);
  const auto& f = r.kept;
  // d(9) = 1008 on the top edge.
  EXPECT_TRUE(Revealed(f[9], 1007, 0));
  EXPECT_FALSE(Revealed(f[9], 1008, 0));
  // d(10) = 1120 > W: the triangle (0,0), (0,H), (W,0) exactly; the
  // diagonal crosses row 10 at x = 1010.7.
  EXPECT_TRUE(Revealed(f[10], 1023, 0) && Revealed(f[10], 1008, 10) && Revealed(f[10], 0, 767));
  EXPECT_FALSE(Revealed(f[10], 1013, 10) || Revealed(f[10], 1023, 100));
  // d(11) - W = 208 down the right edge.
  EXPECT_TRUE(Revealed(f[11], 1023, 205));
  EXPECT_FALSE(Revealed(f[11], 1023, 211));
  // d(16) - W = 768: the bottom-right corner.
  EXPECT_EQ(OldPixels(f[16]), 0);
}

TEST(Polygon, TrianglesHasTenFramesWithS16AndCoversThePictureAtM) {
  constexpr int W = 1024, H = 768;
  FrameRecorder rec(W, H);
  rec.keep_frames = true;
  const auto r = rec.Run(87, 16, 1);
  ASSERT_EQ(r.frames, 10);  // i = 0..8, then i = 17
  EXPECT_EQ(r.sleeps.size(), 10u);
  EXPECT_EQ(OldPixels(r.kept[0]), W * H);
  // i = 1: legs ceil(1024 / 8 / 3) = 43 and ceil(768 / 8 / 3) = 32 at
  // every sixth of the picture.
  const gfx::Bitmap& f1 = r.kept[1];
  EXPECT_TRUE(Revealed(f1, 42, 0) && Revealed(f1, 0, 31) && Revealed(f1, 170 + 42, 128));
  EXPECT_FALSE(Revealed(f1, 43, 0) || Revealed(f1, 0, 33) || Revealed(f1, 170 + 44, 128) ||
               Revealed(f1, 100, 50));
  // i = 8: legs 342 and 256, twice a cell, so the grid covers everything.
  EXPECT_EQ(OldPixels(r.kept[8]), 0);
}

// Frame i shows exactly the union of its 50 triangles, each made as its own
// region; the grid is built as one outline, which must not change a pixel.
TEST(Polygon, TrianglesFramesAreTheUnionOfTheirTriangles) {
  struct Case {
    int w, h, s;
  };
  for (const Case& c : {Case{97, 61, 8}, Case{640, 480, 13}, Case{300, 500, 64}}) {
    FrameRecorder rec(c.w, c.h);
    const int m = (c.s + 1) / 2;  // ceil(S / 2)
    int wrong_frames = 0;
    rec.on_frame = [&](int n, const gfx::Bitmap& f) {
      const int i = n - 1 <= m ? n - 1 : c.s + 1;  // the last frame jumps to S + 1
      const int a = static_cast<int>(std::ceil(static_cast<double>(i * c.w) / m / 3));
      const int b = static_cast<int>(std::ceil(static_cast<double>(i * c.h) / m / 3));
      gfx::Region want = TriangleRegion(0, 0, 0, b, a, 0);
      for (int col = 0; col <= 6; ++col) {
        for (int row = 0; row <= 6; ++row) {
          const int x = col * c.w / 6, y = row * c.h / 6;
          AddRegion(want, TriangleRegion(x, y, x, y + b, x + a, y));
        }
      }
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
          if (Revealed(f, x, y) != want.Contains(x, y)) {
            ++wrong_frames;
            return;
          }
    };
    EXPECT_EQ(rec.Run(87, c.s).frames, m + 2);
    EXPECT_EQ(wrong_frames, 0) << c.w << "x" << c.h << " S=" << c.s;
  }
}

TEST(Polygon, ChaosStarTurnsOneRadianPerFrame) {
  constexpr int W = 1024, H = 768;
  FrameRecorder rec(W, H);
  rec.keep_frames = true;
  const auto r = rec.Run(85, 16);
  ASSERT_EQ(r.frames, 17);
  // Frame 1: corners (512, 384), (538, 566) and (472, 547). Points close to
  // each far corner, inside and just beyond it.
  const gfx::Bitmap& f1 = r.kept[1];
  const double cx = 512, cy = 384;
  for (auto [x, y] : {std::pair{538.0, 566.0}, std::pair{472.0, 547.0}}) {
    const double ox = 472 + 538 - x, oy = 547 + 566 - y;  // the other corner
    const int ix = static_cast<int>(std::lround(0.1 * cx + 0.8 * x + 0.1 * ox));
    const int iy = static_cast<int>(std::lround(0.1 * cy + 0.8 * y + 0.1 * oy));
    EXPECT_TRUE(Revealed(f1, ix, iy)) << x << "," << y;
    const int bx = static_cast<int>(std::lround(x + 0.05 * (x - cx)));
    const int by = static_cast<int>(std::lround(y + 0.05 * (y - cy)));
    EXPECT_FALSE(Revealed(f1, bx, by)) << x << "," << y;
  }
  EXPECT_FALSE(Revealed(f1, 512, 380));  // above the centre: nothing
}

// ------------------------------------------------------------ random patterns

TEST(RandomPattern, HorizontalLinesRevealOneDistinctTwelveRowBandPerFrame) {
  FrameRecorder rec(16, 768);
  gfx::Bitmap previous = rec.old_picture;
  std::set<int> bands;
  int bad = 0;
  rec.on_frame = [&](int, const gfx::Bitmap& f) {
    const gfx::Rect c = Changed(previous, f);
    if (c.left != 0 || c.right != 16 || c.Height() != 12 || c.top % 12 != 0) ++bad;
    bands.insert(c.top / 12);
    previous = f;
  };
  const auto r = rec.Run(96, 64);
  EXPECT_EQ(r.frames, 64);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(bands.size(), 64u);
  EXPECT_EQ(OldPixels(previous), 0);
}

TEST(RandomPattern, VerticalLinesOfOnePixelWhenSIsTheWidth) {
  FrameRecorder rec(800, 2);
  gfx::Bitmap previous = rec.old_picture;
  std::set<int> columns;
  int bad = 0;
  rec.on_frame = [&](int, const gfx::Bitmap& f) {
    const gfx::Rect c = Changed(previous, f);
    if (c.Width() != 1 || c.Height() != 2) ++bad;
    columns.insert(c.left);
    previous = f;
  };
  EXPECT_EQ(rec.Run(97, 800).frames, 800);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(columns.size(), 800u);
}

TEST(RandomPattern, RectanglesTake265FramesOf16Cells) {
  FrameRecorder rec(64, 768);
  gfx::Bitmap last;
  rec.on_frame = [&](int, const gfx::Bitmap& f) { last = f; };
  // D = 64, 65 x 65 cells, 16 a frame: ceil(4225 / 16) = 265.
  EXPECT_EQ(rec.Run(98, 64).frames, 265);
  EXPECT_EQ(OldPixels(last), 0);
}

TEST(RandomPattern, LargeEllipsesSleepAQuarterOfSMoreEachFrame) {
  FrameRecorder rec(100, 80);
  const auto r = rec.Run(100, 64, 5);
  EXPECT_EQ(r.frames, 121);
  std::vector<int> want;
  for (int k = 0; k < 121; ++k) {
    want.push_back(5);
    want.push_back(16);
  }
  EXPECT_EQ(r.sleeps, want);
}

// 121 frames are needed but S^3 = 64 are allowed: the effect stops there,
// quietly, and the final draw completes the picture.
TEST(RandomPattern, LargeEllipsesStopAtTheFrameCapWithoutAReport) {
  FrameRecorder rec(100, 80);
  const auto r = rec.Run(100, 4, 0);
  EXPECT_EQ(r.frames, 64);
  EXPECT_EQ(r.sleeps.size(), 128u);
  EXPECT_FALSE(rec.engine.InTransition);
  EXPECT_EQ(r.final_picture, rec.new_picture);
}

TEST(RandomPattern, SameSeedSameOrderOtherSeedOtherOrder) {
  FrameRecorder rec(32, 256);
  auto order = [&](std::uint64_t seed) {
    rec.pump.seed = seed;
    std::vector<int> tops;
    gfx::Bitmap previous = rec.old_picture;
    rec.on_frame = [&](int, const gfx::Bitmap& f) {
      tops.push_back(Changed(previous, f).top);
      previous = f;
    };
    rec.Run(96, 32);
    return tops;
  };
  EXPECT_EQ(order(1), order(1));
  EXPECT_NE(order(1), order(2));
}

// -------------------------------------------------------------------- sweeps

TEST(Sweep, InsideOutRunsRightAlongTheTopThenDown) {
  FrameRecorder rec(800, 600);
  int bad = 0;
  rec.on_frame = [&](int n, const gfx::Bitmap& f) {
    const int k = n - 1;
    if (k <= 18) {  // 100 x 75 blocks at x = 38 k
      const int x = 38 * k;
      if (!Revealed(f, x + 99, 74) || Revealed(f, x + 100, 74) || Revealed(f, x, 75)) ++bad;
    } else if (k == 19) {  // 722 >= 701: held at 701, now moving down
      if (!Revealed(f, 799, 74) || Revealed(f, 799, 75)) ++bad;
    } else if (k == 20) {
      if (!Revealed(f, 750, 112) || Revealed(f, 750, 113) || Revealed(f, 700, 100)) ++bad;
    }
  };
  const auto r = rec.Run(101, 64);
  EXPECT_EQ(bad, 0);
  EXPECT_LE(r.frames, 4 * 64 + 1);
  EXPECT_GT(r.frames, 20);
}

TEST(Sweep, OutsideInWithFourStepsPaintsSeventeenBlocks) {
  FrameRecorder rec(800, 600);
  rec.keep_frames = true;
  const auto r = rec.Run(102, 4);
  ASSERT_EQ(r.frames, 17);
  // The first block has its bottom-right corner at the centre.
  EXPECT_EQ(Changed(rec.old_picture, r.kept[0]), (gfx::Rect{300, 225, 400, 300}));
  // v = 600 overshoots: held at maxX = 400, then at maxY = 300.
  EXPECT_EQ(Changed(r.kept[0], r.kept[1]), (gfx::Rect{400, 225, 500, 300}));
  EXPECT_EQ(Changed(r.kept[1], r.kept[2]), (gfx::Rect{400, 300, 500, 375}));
  EXPECT_EQ(Changed(r.kept[15], r.kept[16]), (gfx::Rect{0, 525, 100, 600}));
}

TEST(Sweep, UnnamedVariantsPlayOutsideIn) {
  FrameRecorder rec(80, 60);
  rec.keep_frames = true;
  const auto reference = rec.Run(102, 16).kept;
  for (int id = 103; id <= 108; ++id) EXPECT_EQ(rec.Run(id, 16).kept, reference) << id;
  EXPECT_NE(rec.Run(101, 16).kept, reference);
}

}  // namespace
}  // namespace gs::transitions

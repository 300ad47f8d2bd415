// Expected pixels are worked out from the band geometry of each style; the
// comments give the arithmetic.
#include "background/gradient.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/canvas.h"

namespace gs::background {
namespace {

using gfx::Bitmap;
using gfx::Pixel;
using gfx::Rgb;
using enum TGradientStyle;

TGradientStyle Style(int n) { return static_cast<TGradientStyle>(n); }

// Colours are given as 0xRRGGBB pixels and handed over as platform colours.
Bitmap Draw(TGradientStyle style, Pixel from, Pixel to, int width, int height) {
  Bitmap target(width, height);
  gfx::Canvas canvas(target);
  DrawGradient(canvas, style, gfx::ToColorRef(from), gfx::ToColorRef(to), {0, 0, width, height});
  return target;
}

std::string Hex(Pixel p) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(p));
  return text;
}

constexpr Pixel kBlack = Rgb(0, 0, 0);
constexpr Pixel kWhite = Rgb(255, 255, 255);
// From black to white band i of 255 is grey i, so a pixel names its band.
constexpr Pixel Grey(int band) { return Rgb(band, band, band); }

TEST(GradientStyleFromPayload, TranslatesTheStoredStyleNumbers) {
  const TGradientStyle expected[] = {gsVertical,         gsHorizontal,     gsElliptic,
                                     gsRectangular,      gsHorizontalMirror, gsVerticalMirror,
                                     gsCentreWedges,     gsBowTie};
  for (int v = 1; v <= 8; ++v) EXPECT_EQ(GradientStyleFromPayload(v), expected[v - 1]) << v;
}

TEST(GradientStyleFromPayload, FallsBackToTheFirstEntryOutsideOneToEight) {
  for (std::int32_t v : {0, 9, -1, 12, 1000, INT32_MIN, INT32_MAX})
    EXPECT_EQ(GradientStyleFromPayload(v), gsVertical) << v;
}

TEST(HorizontalGradient, BandsFollowTheWidthIn256Steps) {
  // W = 800: band i covers x from MulDiv(i, 800, 256) = round(3.125 i).
  const Bitmap b = Draw(gsHorizontal, kBlack, kWhite, 800, 2);
  struct Run {
    int start, end;
    Pixel colour;
  };
  std::vector<Run> runs;
  for (int x = 0; x < 800; ++x) {
    EXPECT_EQ(b.At(x, 0), b.At(x, 1)) << x;
    if (runs.empty() || runs.back().colour != b.At(x, 0)) runs.push_back({x, x, b.At(x, 0)});
    runs.back().end = x + 1;
  }
  ASSERT_EQ(runs.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(runs[i].colour, Grey(i)) << i;
    const int width = runs[i].end - runs[i].start;
    EXPECT_TRUE(width == 3 || width == 4) << "band " << i << " is " << width << " wide";
  }
  // 3.125 -> 3, 6.25 -> 6, 9.375 -> 9, 12.5 -> 13 (half away from zero).
  EXPECT_EQ(runs[1].start, 3);
  EXPECT_EQ(runs[2].start, 6);
  EXPECT_EQ(runs[3].start, 9);
  EXPECT_EQ(runs[4].start, 13);
  EXPECT_EQ(runs[128].start, 400);
  EXPECT_EQ(runs[255].start, 797);  // 796.875
}

TEST(HorizontalGradient, ChannelsMoveByMulDivOfTheirOwnDifference) {
  // From (10, 200, 0) to (20, 100, 255): dR = 10, dG = -100, dB = 255.
  const Bitmap b = Draw(gsHorizontal, Rgb(10, 200, 0), Rgb(20, 100, 255), 800, 1);
  const struct {
    int x;
    Pixel expected;
  } cases[] = {
      {0, Rgb(10, 200, 0)},     // band 0 is colour 1
      {12, Rgb(10, 199, 3)},    // band 3: 30/255 -> 0, -300/255 = -1.18 -> -1
      {13, Rgb(10, 198, 4)},    // band 4: -400/255 = -1.57 -> -2
      {400, Rgb(15, 150, 128)}, // band 128: 1280/255 = 5.02, -12800/255 = -50.2
      {796, Rgb(20, 100, 254)}, // band 254: 2540/255 = 9.96 -> 10, -99.6 -> -100
      {799, Rgb(20, 100, 255)}, // band 255 is colour 2
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(b.At(c.x, 0)), Hex(c.expected)) << "x = " << c.x;
}

TEST(VerticalGradient, BandsFollowTheHeightIn256Steps) {
  // H = 600: band i starts at MulDiv(i, 600, 256) = round(2.34375 i).
  const Bitmap b = Draw(gsVertical, kBlack, kWhite, 2, 600);
  const struct {
    int y, band;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 3}, {597, 254}, {598, 255}, {599, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(b.At(0, c.y), Grey(c.band)) << "y = " << c.y;
    EXPECT_EQ(b.At(1, c.y), Grey(c.band)) << "y = " << c.y;
  }
}

TEST(MirrorGradient, RowsMeetInTheMiddleWithColourTwo) {
  // H = 600, h = 300: 301 bands; rows 299 and 300 are painted last by band 300.
  const Bitmap b = Draw(gsHorizontalMirror, kBlack, Rgb(255, 150, 30), 3, 600);
  const struct {
    int y;
    Pixel expected;
  } cases[] = {
      {0, kBlack},           {599, kBlack},
      {1, Rgb(1, 1, 0)},     // 255/300 = 0.85 -> 1, 150/300 = 0.5 -> 1, 0.1 -> 0
      {598, Rgb(1, 1, 0)},   {150, Rgb(128, 75, 15)},  // 127.5 -> 128
      {449, Rgb(128, 75, 15)}, {299, Rgb(255, 150, 30)}, {300, Rgb(255, 150, 30)},
  };
  for (const auto& c : cases)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Hex(b.At(x, c.y)), Hex(c.expected)) << "y = " << c.y;
}

TEST(MirrorGradient, HalvesRoundAwayFromZeroOnRisingAndFallingChannels) {
  // 8 pixels, h = 4: line 1 is band 1, line 2 band 2, line 3 band 4 (colour 2).
  // Red rises by 2: 1 * 2 / 4 = 0.5 -> +1; green falls by 2: -0.5 -> -1.
  const Pixel from = Rgb(100, 100, 100);
  const Pixel to = Rgb(102, 98, 100);
  const Pixel expected[8] = {from, Rgb(101, 99, 100), Rgb(101, 99, 100), to,
                             to,   Rgb(101, 99, 100), Rgb(101, 99, 100), from};
  const Bitmap rows = Draw(gsHorizontalMirror, from, to, 1, 8);
  const Bitmap columns = Draw(gsVerticalMirror, from, to, 8, 1);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(Hex(rows.At(0, k)), Hex(expected[k])) << "row " << k;
    EXPECT_EQ(Hex(columns.At(k, 0)), Hex(expected[k])) << "column " << k;
  }
}

TEST(MirrorGradient, PaintsEveryLineOfSmallSizes) {
  const Pixel from = Rgb(40, 0, 0);
  const Pixel to = Rgb(0, 0, 90);
  // One line: its single band 0 is colour 1. Two lines: band 1 paints both.
  // Three: bands 0, 1, 0. Five (h = 2): bands 0, 1, 2, 1, 0; band 1 is
  // (40 - 20, 0, 45).
  const Pixel mid = Rgb(20, 0, 45);
  const std::vector<std::vector<Pixel>> cases = {
      {from}, {to, to}, {from, to, from}, {from, mid, to, mid, from}};
  for (const auto& expected : cases) {
    const int n = static_cast<int>(expected.size());
    const Bitmap rows = Draw(gsHorizontalMirror, from, to, 2, n);
    const Bitmap columns = Draw(gsVerticalMirror, from, to, n, 2);
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(Hex(rows.At(1, k)), Hex(expected[k])) << n << " rows, row " << k;
      EXPECT_EQ(Hex(columns.At(k, 1)), Hex(expected[k])) << n << " columns, column " << k;
    }
  }
}

TEST(RectangularGradient, FramesShrinkByOnePixelPerBandOnA510Square) {
  // W = H = 510: dx = dy = 255 / 255 = 1, band i is (i, i, 510 - i, 510 - i),
  // so a pixel's band is its distance to the nearest edge; band 255 is empty.
  const Bitmap b = Draw(gsRectangular, kBlack, kWhite, 510, 510);
  const struct {
    int x, y, band;
  } cases[] = {{0, 100, 0},    {5, 300, 5},     {100, 200, 100}, {400, 300, 109},
               {254, 254, 254}, {255, 255, 254}, {509, 509, 0},   {300, 509, 0}};
  for (const auto& c : cases) EXPECT_EQ(b.At(c.x, c.y), Grey(c.band)) << c.x << "," << c.y;
}

TEST(EllipticGradient, BandsAlongTheMiddleLinesOfA620Square) {
  // W = H = 620: dx = (155 + 310) / 155 = 3; after the first move band i's
  // box is (3i - 152, 3i - 152, 776 - 3i, 776 - 3i) around 312. Along the
  // middle lines a pixel belongs to the last box it is at least two pixels
  // inside. Colour 2 = (155, 0, 155) makes red and blue the band number.
  const Bitmap b = Draw(gsElliptic, kBlack, Rgb(155, 0, 155), 620, 620);
  const struct {
    int x, y, band;
  } cases[] = {
      {102, 312, 84},  // left edge 100 of band 84, 103 of band 85
      {312, 102, 84},
      {0, 312, 50},    // -2 for band 50, 1 for band 51
      {312, 0, 50},
      {599, 312, 58},  // right edge 602 of band 58, 599 of band 59
      {312, 599, 58},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Hex(b.At(c.x, c.y)), Hex(Rgb(c.band, 0, c.band))) << c.x << "," << c.y;
}

TEST(EllipticGradient, CornersOfSmallBitmapsTakeColourOne) {
  // At 8 x 8 the first box is (-1, -1, 13, 13): its ellipse misses (0, 0).
  const Bitmap b = Draw(gsElliptic, Rgb(200, 10, 10), Rgb(0, 0, 0), 8, 8);
  EXPECT_EQ(Hex(b.At(0, 0)), Hex(Rgb(200, 10, 10)));
}

struct PixelCase {
  int style, x, y, band;
};

TEST(DiagonalGradient, BandsOnA300By210Bitmap) {
  // W + H = 510, so step = 2 and band i runs from s = 2i to 2i + 2. Where a
  // pixel lies between the band lines is worked out per style and region:
  //  6 near the start x + y = s, in the middle s = x + 210y/209, late
  //    s = x + y + 1; 7 early s = (299 - x) + y, middle
  //    s = 299 - x + 210y/209; 8 early s = (299 - x) + (209 - y), middle
  //    s = 508 - x - y; 9 early s = x + (209 - y), middle s = x - y + 209.
  // Pixels of the last column and row take the band whose stretch of the
  // walk they are on (the later band where two stretches meet).
  const PixelCase cases[] = {
      {6, 0, 0, 0},     {6, 10, 21, 15},  {6, 150, 100, 125}, {6, 250, 150, 200},
      {6, 299, 51, 175}, {6, 151, 209, 180}, {6, 299, 209, 254},
      {7, 299, 0, 0},   {7, 280, 20, 19},  {7, 150, 100, 124}, {7, 0, 209, 254},
      {8, 299, 209, 0}, {8, 250, 191, 33}, {8, 150, 101, 128},
      {9, 0, 209, 0},   {9, 20, 200, 14},  {9, 150, 100, 129},
  };
  for (int style = 6; style <= 9; ++style) {
    const Bitmap b = Draw(Style(style), kBlack, kWhite, 300, 210);
    for (const PixelCase& c : cases) {
      if (c.style != style) continue;
      EXPECT_EQ(Hex(b.At(c.x, c.y)), Hex(Grey(c.band)))
          << "style " << style << " at " << c.x << "," << c.y;
    }
  }
}

TEST(WedgeAndQuadrilateralGradients, BandsOnA510Square) {
  // Style 10: xi = yi = 2i around c = (255, 255). (10, 100) looks from c at
  // the left edge at y = 255 - 155 * 255 / 245 = 93.7, inside (92, 94):
  // band 46; (500, 400) meets the right edge at 405.9, inside (404, 406) =
  // (510 - 2i - 2, 510 - 2i): band 52; the other fans by symmetry. The
  // right triangle of band 255 reaches (510, -2), past the top-right corner,
  // and paints (509, 0) last: from c to (510, -2) row 0 starts at x = 508.02.
  // Style 11: quadrilateral (2i, 2i), (0, 510 - 2i), (510, 510), (510, 0);
  // (400, 100) lies below its edge from (510, 0) while 100 (510 - 2i) >
  // 220 i, i <= 121; (500, 30) while 30 (510 - 2i) > 20 i, i <= 191;
  // (509, 100) while 100 (510 - 2i) > 2i, i <= 252 (the last quadrilateral
  // folds onto itself and covers nothing).
  // Style 12: quadrilateral (i, i), (0, 510), (510 - i, 510 - i), (510, 0);
  // (100, 200) lies right of its first edge while 100 (510 - i) > 310 i,
  // i <= 124, and (400, 300) left of the edge ending at (510, 0) while
  // 300 i < 110 (510 - i), i <= 136.
  const PixelCase cases[] = {
      {10, 0, 0, 0},     {10, 10, 100, 46},  {10, 100, 10, 46}, {10, 500, 400, 52},
      {10, 400, 500, 52}, {10, 509, 0, 255},
      {11, 0, 0, 0},     {11, 400, 100, 121}, {11, 500, 30, 191}, {11, 509, 100, 252},
      {12, 0, 0, 0},     {12, 100, 200, 124}, {12, 200, 100, 124}, {12, 400, 300, 136},
  };
  for (int style = 10; style <= 12; ++style) {
    const Bitmap b = Draw(Style(style), kBlack, kWhite, 510, 510);
    for (const PixelCase& c : cases) {
      if (c.style != style) continue;
      EXPECT_EQ(Hex(b.At(c.x, c.y)), Hex(Grey(c.band)))
          << "style " << style << " at " << c.x << "," << c.y;
    }
  }
}

// The styles that are drawn in a cheaper way than band by band, painted as
// the bands are described: every band's whole shape (all four triangles of
// style 10) in order, later bands over earlier ones.
Bitmap PaintEveryBandWhole(int style, Pixel from, Pixel to, int width, int height) {
  Bitmap b(width, height);
  gfx::Canvas c(b);
  const auto channel = [](Pixel p1, Pixel p2, int shift, int i, int n) {
    const int v1 = static_cast<int>((p1 >> shift) & 0xFF);
    const int v2 = static_cast<int>((p2 >> shift) & 0xFF);
    return static_cast<unsigned>(v1 + gfx::MulDiv(i, v2 - v1, n));
  };
  const auto colour = [&](int i, int n) {
    return Rgb(channel(from, to, 16, i, n), channel(from, to, 8, i, n), channel(from, to, 0, i, n));
  };
  if (style == 2) {
    b.Fill(from);
    double l = -width / 4.0, t = -height / 4.0;
    double r = width + width / 4.0 + 4, bt = height + height / 4.0 + 4;
    const double dx = (width / 4.0 + width / 2.0) / 155, dy = (height / 4.0 + height / 2.0) / 155;
    for (int i = 0; i <= 155; ++i) {
      l += dx, r -= dx, t += dy, bt -= dy;
      const gfx::Rect box{static_cast<int>(l), static_cast<int>(t), static_cast<int>(r),
                          static_cast<int>(bt)};
      c.FillEllipse(box.Normalized(), colour(i, 155));
    }
  } else if (style == 3) {
    double l = 0, t = 0, r = width, bt = height;
    const double dx = width / 2.0 / 255, dy = height / 2.0 / 255;
    for (int i = 0; i <= 255; ++i) {
      const gfx::Rect box{static_cast<int>(l), static_cast<int>(t), static_cast<int>(r),
                          static_cast<int>(bt)};
      c.FillRect(box.Normalized(), colour(i, 255));
      l += dx, r -= dx, t += dy, bt -= dy;
    }
  } else if (style == 10) {
    const gfx::Point m{width / 2, height / 2};
    for (int i = 0; i <= 255; ++i) {
      const int xi = gfx::MulDiv(i, width, 255), xj = gfx::MulDiv(i + 1, width, 255);
      const int yi = gfx::MulDiv(i, height, 255), yj = gfx::MulDiv(i + 1, height, 255);
      const std::vector<std::vector<gfx::Point>> triangles = {
          {m, {0, yi}, {0, yj}},
          {m, {width, height - yi}, {width, height - yj}},
          {m, {xi, 0}, {xj, 0}},
          {m, {width - xi, height}, {width - xj, height}}};
      for (const auto& t : triangles) c.FillPolygon(t, colour(i, 255));
    }
  } else {
    for (int i = 0; i <= 255; ++i) {
      const bool sweep = style == 11;
      const int x = gfx::MulDiv(i, sweep ? width : width / 2, 255);
      const int y = gfx::MulDiv(i, sweep ? height : height / 2, 255);
      const std::vector<gfx::Point> quad =
          sweep ? std::vector<gfx::Point>{{x, y}, {0, height - y}, {width, height}, {width, 0}}
                : std::vector<gfx::Point>{{x, y}, {0, height}, {width - x, height - y}, {width, 0}};
      c.FillPolygon(quad, colour(i, 255));
    }
  }
  return b;
}

TEST(Gradient, CombinedStylesMatchPaintingEveryBandWhole) {
  const Pixel from = Rgb(200, 30, 90);
  const Pixel to = Rgb(10, 240, 100);
  const struct {
    int width, height;
  } sizes[] = {{13, 9}, {160, 100}, {301, 203}};
  for (int style : {2, 3, 10, 11, 12}) {
    for (const auto& s : sizes) {
      const Bitmap expected = PaintEveryBandWhole(style, from, to, s.width, s.height);
      const Bitmap drawn = Draw(Style(style), from, to, s.width, s.height);
      int wrong = 0;
      for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) wrong += drawn.At(x, y) != expected.At(x, y) ? 1 : 0;
      EXPECT_EQ(wrong, 0) << "style " << style << " at " << s.width << "x" << s.height;
    }
  }
}

TEST(Gradient, EqualColoursGiveAUniformAreaInEveryStyle) {
  // Sizes include ones where bands are thinner than a pixel and the
  // diagonal walks turn their corners inside a band.
  const Pixel colour = Rgb(18, 52, 86);
  const struct {
    int width, height;
  } sizes[] = {{1, 1}, {2, 1}, {1, 3}, {7, 5}, {31, 17}, {300, 211}, {641, 479}};
  for (int style = 0; style <= 12; ++style) {
    for (const auto& s : sizes) {
      const Bitmap b = Draw(Style(style), colour, colour, s.width, s.height);
      int wrong = 0;
      std::string first;
      for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
          if (b.At(x, y) != colour && wrong++ == 0)
            first = std::to_string(x) + "," + std::to_string(y) + " = " + Hex(b.At(x, y));
      EXPECT_EQ(wrong, 0) << "style " << style << " at " << s.width << "x" << s.height
                          << ", first " << first;
    }
  }
}

TEST(Gradient, StartsAtColourOneInTheStartingCorner) {
  // Style 3 at 300 x 200 moves its frames by 0.59 and 0.39 pixels, so only
  // the right and bottom border are band 0 alone.
  const Pixel from = Rgb(250, 20, 0);
  const struct {
    int style, x, y;
  } cases[] = {{0, 0, 50},   {1, 50, 0},  {3, 299, 100},  {4, 50, 0},   {5, 0, 50},
               {6, 0, 0},    {7, 299, 0}, {8, 299, 199}, {9, 0, 199}, {10, 0, 0},
               {11, 0, 0},   {12, 0, 0}};
  for (const auto& c : cases) {
    const Bitmap b = Draw(Style(c.style), from, Rgb(0, 90, 255), 300, 200);
    EXPECT_EQ(Hex(b.At(c.x, c.y)), Hex(from)) << "style " << c.style;
  }
}

TEST(Gradient, CopiesTheRequestedSizeToTheTopLeftCornerInOneBlock) {
  // Only right and bottom of the rectangle count; the rest of the target
  // keeps its pixels. A style above 12 copies the untouched black bitmap.
  for (int style : {0, 13, 255}) {
    Bitmap target(10, 8);
    target.Fill(kWhite);
    gfx::Canvas canvas(target);
    // Platform colour 0x0000FF is red; the top byte is not part of it.
    DrawGradient(canvas, Style(style), 0x020000FF, 0x000000FF, {3, 2, 6, 4});
    const Pixel inside = style == 0 ? Rgb(255, 0, 0) : kBlack;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x)
        EXPECT_EQ(Hex(target.At(x, y)), Hex(x < 6 && y < 4 ? inside : kWhite))
            << "style " << style << " at " << x << "," << y;
  }
}

TEST(Gradient, OverTheWholeTargetOldPixelsNeverShowAndAllCountsAsChanged) {
  for (int style = 0; style <= 13; ++style)
    for (const gfx::Point size : {gfx::Point{1, 1}, gfx::Point{3, 2}, gfx::Point{17, 11}, gfx::Point{40, 30}}) {
      const Bitmap expected = Draw(Style(style), Rgb(10, 200, 30), Rgb(250, 5, 90), size.x, size.y);
      Bitmap target(size.x, size.y);
      target.Fill(kWhite);
      gfx::Canvas canvas(target);
      gfx::Rect damage;
      canvas.TrackDamage(&damage);
      DrawGradient(canvas, Style(style), gfx::ToColorRef(Rgb(10, 200, 30)), gfx::ToColorRef(Rgb(250, 5, 90)),
                   target.Bounds());
      EXPECT_TRUE(target == expected) << "style " << style << ", " << size.x << " x " << size.y;
      EXPECT_EQ(damage, target.Bounds()) << "style " << style;
    }
}

TEST(Gradient, AnEmptySizeLeavesTheTargetAlone) {
  Bitmap target(4, 4);
  target.Fill(kWhite);
  gfx::Canvas canvas(target);
  DrawGradient(canvas, gsHorizontal, 0, 0, {0, 0, 0, 4});
  DrawGradient(canvas, gsElliptic, 0, 0, {0, 0, 4, -3});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(target.At(x, y), kWhite);
}

}  // namespace
}  // namespace gs::background

#include "gfx/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace gs::gfx {
namespace {

// Each pixel holds its own coordinates, so a copied pixel tells where it
// came from.
Bitmap Coordinates(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.At(x, y) = static_cast<Pixel>((x << 12) | y);
  return b;
}
int SrcX(Pixel p) { return static_cast<int>(p >> 12); }
int SrcY(Pixel p) { return static_cast<int>(p & 0xFFF); }

constexpr Pixel kUntouched = 0xFFFFFF;

Bitmap Blank(int w, int h) {
  Bitmap b(w, h);
  b.Fill(kUntouched);
  return b;
}

TEST(Bitmap, FreshBitmapIsBlack) {
  Bitmap b(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(b.At(x, y), 0u);
  EXPECT_TRUE(Bitmap(-4, 5).Empty());
}

// What the memory hook is handed: the buffer a large bitmap then holds.
std::vector<std::pair<const void*, std::size_t>> g_prepared;
void Record(void* data, std::size_t bytes) { g_prepared.emplace_back(data, bytes); }

TEST(Bitmap, OnlyNewLargeBuffersGoThroughTheMemoryHookAndStayBlack) {
  g_prepared.clear();
  SetPrepareMemory(&Record);
  Bitmap small(100, 100);    // 40 KB
  Bitmap large(1024, 300);   // 1.2 MB
  large.Resize(1000, 300);   // fits the buffer it has
  Bitmap larger(1024, 300);
  larger.Fill(0x123456);
  larger.Resize(1024, 512);  // a new, larger buffer
  SetPrepareMemory(nullptr);
  // The large one, then the larger one made and made larger.
  ASSERT_EQ(g_prepared.size(), 3u);
  EXPECT_EQ(g_prepared[0].first, large.Data());
  EXPECT_EQ(g_prepared[0].second, 1024u * 300 * 4);
  EXPECT_EQ(g_prepared[2].first, larger.Data());
  EXPECT_EQ(g_prepared[2].second, 1024u * 512 * 4);
  for (const Bitmap* b : {&small, &large, &larger})
    EXPECT_TRUE(std::all_of(b->Data(), b->Data() + b->Width() * b->Height(), [](Pixel p) { return p == 0; }));
}

TEST(Canvas, CopyIsClippedToBothBitmaps) {
  const Bitmap src = Coordinates(10, 10);
  Bitmap dst = Blank(8, 8);
  Canvas c(dst);
  // The source reaches left of its bitmap and the destination past ours.
  c.Copy(5, -2, src, {-3, 0, 6, 6});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Source pixel (sx, sy) lands at (5 + sx + 3, sy - 2).
      const int sx = x - 8, sy = y + 2;
      if (sx >= 0 && sx < 6 && sy < 6) {
        EXPECT_EQ(SrcX(dst.At(x, y)), sx);
        EXPECT_EQ(SrcY(dst.At(x, y)), sy);
      } else {
        EXPECT_EQ(dst.At(x, y), kUntouched) << x << "," << y;
      }
    }
  // Only x = 8.. would be inside the source, which is past our bitmap.
  EXPECT_EQ(dst.At(7, 0), kUntouched);
}

TEST(Canvas, CopyLandsWhereTheSourceIsInside) {
  const Bitmap src = Coordinates(10, 10);
  Bitmap dst = Blank(8, 8);
  Canvas c(dst);
  c.Copy(2, -2, src, {-3, 0, 6, 6});  // source x -3..-1 is outside: dest 2..4 untouched
  for (int x = 0; x < 8; ++x) {
    const int sx = x - 5;
    if (sx >= 0 && sx < 6) EXPECT_EQ(SrcX(dst.At(x, 0)), sx);
    else EXPECT_EQ(dst.At(x, 0), kUntouched);
  }
  EXPECT_EQ(SrcY(dst.At(5, 3)), 5);
  EXPECT_EQ(dst.At(5, 4), kUntouched);
}

TEST(Canvas, ClipRegionLimitsEveryDrawingCall) {
  const Bitmap src = Coordinates(20, 20);
  const Point tri[] = {{0, 0}, {0, 10}, {10, 0}};
  const Region clip = Region::Polygon(tri, FillMode::Winding);
  for (int op = 0; op < 4; ++op) {
    Bitmap dst = Blank(20, 20);
    Canvas c(dst);
    c.SetClip(clip);
    if (op == 0) c.CopySame(src, {0, 0, 20, 20});
    if (op == 1) c.FillRect({0, 0, 20, 20}, 7);
    if (op == 2) c.StretchCopy({0, 0, 20, 20}, src, {0, 0, 10, 10});
    if (op == 3) c.FillEllipse({-5, -5, 30, 30}, 7);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) EXPECT_EQ(dst.At(x, y) != kUntouched, clip.Contains(x, y)) << op;
  }
}

TEST(Canvas, StretchCopyMirrorsInvertedRectanglesAndSkipsEmptyOnes) {
  const Bitmap src = Coordinates(4, 2);
  Bitmap dst = Blank(4, 2);
  Canvas c(dst);
  c.StretchCopy({4, 0, 0, 2}, src, {0, 0, 4, 2});  // mirrored left-right
  for (int x = 0; x < 4; ++x) EXPECT_EQ(SrcX(dst.At(x, 0)), 3 - x);
  c.StretchCopy({0, 2, 4, 0}, src, {0, 0, 4, 2});  // mirrored top-bottom
  EXPECT_EQ(SrcY(dst.At(0, 0)), 1);
  EXPECT_EQ(SrcY(dst.At(0, 1)), 0);
  c.StretchCopy({4, 2, 0, 0}, src, {4, 2, 0, 0});  // both inverted: no mirror
  EXPECT_EQ(dst.At(1, 1), src.At(1, 1));

  Bitmap untouched = Blank(4, 2);
  Canvas u(untouched);
  u.StretchCopy({0, 0, 0, 2}, src, {0, 0, 4, 2});
  u.StretchCopy({0, 0, 4, 2}, src, {1, 0, 1, 2});
  EXPECT_EQ(untouched, Blank(4, 2));
}

TEST(Canvas, StretchCopyTakesThePixelUnderEachCentre) {
  Bitmap dst = Blank(6, 1);
  Canvas c(dst);
  c.StretchCopy({0, 0, 6, 1}, Coordinates(3, 1), {0, 0, 3, 1});
  const int want[] = {0, 0, 1, 1, 2, 2};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(SrcX(dst.At(x, 0)), want[x]);
  // A one-pixel column stretched across a band.
  Bitmap wide = Blank(5, 3);
  Canvas w(wide);
  w.StretchCopy({0, 0, 5, 3}, Coordinates(4, 3), {2, 0, 3, 3});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(SrcX(wide.At(x, y)), 2);
}

TEST(Canvas, CopyWithinOneBitmapHandlesOverlap) {
  Bitmap b = Coordinates(6, 6);
  Canvas c(b);
  c.Copy(1, 1, b, {0, 0, 5, 5});
  for (int y = 1; y < 6; ++y)
    for (int x = 1; x < 6; ++x) {
      EXPECT_EQ(SrcX(b.At(x, y)), x - 1);
      EXPECT_EQ(SrcY(b.At(x, y)), y - 1);
    }
}

TEST(Canvas, DamageCoversWhatChanged) {
  Bitmap b(100, 100);
  Canvas c(b);
  Rect damage;
  c.TrackDamage(&damage);
  c.FillRect({10, 20, 30, 40}, 1);
  c.FillRect({-50, 90, 5, 200}, 1);
  EXPECT_EQ(damage, (Rect{0, 20, 30, 100}));
  c.FillRect({50, 50, 40, 60}, 1);  // inverted: draws nothing
  EXPECT_EQ(damage, (Rect{0, 20, 30, 100}));
  EXPECT_EQ(b.At(45, 55), 0u);
}

TEST(Canvas, FilledShapesAreTheirRegions) {
  Bitmap b(12, 9);
  Canvas c(b);
  c.FillEllipse({0, 0, 10, 7}, 5);
  const Region e = Region::Ellipse({0, 0, 10, 7});
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(b.At(x, y) == 5, e.Contains(x, y));
}

TEST(Canvas, PolygonFillsMatchTheirRegionsAcrossEdgesAndClips) {
  // Filled straight from scan lines, a polygon must cover exactly its
  // region's pixels, also where it reaches past the bitmap or a clip cuts it,
  // and report just their bounds as damage.
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> coord(-30, 70), count(3, 8);
  const Point tri[] = {{0, 0}, {60, 10}, {5, 45}};
  const Region clip = Region::Polygon(tri, FillMode::Winding);
  for (int i = 0; i < 300; ++i) {
    std::vector<Point> pts(static_cast<std::size_t>(count(rng)));
    for (Point& p : pts) p = {coord(rng), coord(rng)};
    const FillMode mode = i % 2 ? FillMode::Winding : FillMode::Alternate;
    const bool clipped = i % 3 == 0;
    const Region want = clipped ? Region::Polygon(pts, mode) & clip : Region::Polygon(pts, mode);
    Bitmap b = Blank(40, 30);
    Canvas c(b);
    Rect damage;
    c.TrackDamage(&damage);
    if (clipped) c.SetClip(clip);
    c.FillPolygon(pts, 1, mode);
    Rect painted;  // the bounds of the pixels the fill changed
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        ASSERT_EQ(b.At(x, y) == 1, want.Contains(x, y)) << i << " at " << x << "," << y;
        if (b.At(x, y) == 1)
          painted = painted.Empty() ? Rect{x, y, x + 1, y + 1}
                                    : Rect{std::min(painted.left, x), std::min(painted.top, y),
                                           std::max(painted.right, x + 1), y + 1};
      }
    ASSERT_EQ(damage, painted) << i;
  }
}

}  // namespace
}  // namespace gs::gfx

// Our regions against the platform's own: each shape is built both with GDI
// and with gfx::Region, and the pixel sets must be identical.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "gfx/region.h"

namespace gs::gfx {
namespace {

// The platform's region as one of ours, built from its rectangle list, so
// that equality of the two canonical forms is equality of pixel sets.
Region FromGdi(HRGN rgn) {
  // The first call, without a buffer, returns the bytes needed for the header and the rectangles;
  // the second fills a buffer of that size.
  const DWORD size = GetRegionData(rgn, 0, nullptr);
  std::vector<unsigned char> buffer(size);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  EXPECT_EQ(GetRegionData(rgn, size, data), size);
  const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
  Region out;
  // An empty region has a count of zero and comes out as a default Region.
  for (DWORD i = 0; i < data->rdh.nCount; ++i)
    out |= Region::FromRect({rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});
  // The handle is used up here, so callers must pass a region they own and not touch it
  // afterwards.
  DeleteObject(rgn);
  return out;
}

std::string Describe(const Region& r) {
  std::string s;
  for (const Rect& x : r.Rects())
    s += "[" + std::to_string(x.left) + "," + std::to_string(x.top) + "," + std::to_string(x.right) + "," +
         std::to_string(x.bottom) + "]";
  return s.empty() ? "(empty)" : s;
}

std::string Describe(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Wine traces the corner ellipse of a rounded region from its middle row
// down and stops once it has crossed half the ellipse's width; for narrow
// ellipses that is before the last row, and the rows it never reached come
// back with whatever the memory held. Those shapes are left out here (our
// rows there continue the last traced row, pinned by the unit tests).
bool WineLeavesRowsUnset(const Rect& box, int ew, int eh) {
  const Rect n = box.Normalized();
  // The corner ellipse is limited to one less than the box each way, and negative corner sizes
  // count by magnitude. The sums need 64 bits: for the 2320 x 1280 box below, the first dx is
  // already about -15 thousand million.
  const long long w = std::min(n.Width() - 1, std::abs(ew)), h = std::min(n.Height() - 1, std::abs(eh));
  // Boxes of no size or one pixel end here, with w at -1 or 0, and so are still compared.
  if (w < 2 || h < 2) return false;
  const long long a = w - 1, b = h - 1;
  long long dx = 4 * b * b * (1 - a), dy = 4 * a * a * (1 + (b % 2));
  long long err = dx + dy + a * a * (b % 2);
  // The trace starts at the left end of the middle row; x moves inwards and y down.
  long long x = 0, y = h / 2;
  while (x <= w / 2) {
    // The doubled error is taken once, before either step, so that both tests judge the same
    // position even when x and y both advance. Each step first raises its own increment and then
    // adds it to the error.
    const long long e2 = 2 * err;
    if (e2 >= dx) { ++x; err += dx += 8 * b * b; }
    if (e2 <= dy) { ++y; err += dy += 8 * a * a; }
  }
  // True when the trace ended above the last row. A 6 x 40 ellipse gives w = 5 and h = 39: x
  // passes 2 while y is at 37, short of row 38.
  return y < h - 1;
}

// Takes over the GDI region, which FromGdi deletes, so callers can pass a newly created handle
// directly.
void ExpectSame(const Region& ours, HRGN theirs, const std::string& what) {
  const Region gdi = FromGdi(theirs);
  EXPECT_EQ(ours, gdi) << what << "\n ours: " << Describe(ours) << "\n GDI:  " << Describe(gdi);
}

TEST(GdiConformance, Ellipses) {
  // Among the ordinary boxes are an empty one, some with their corners reversed, some one pixel
  // thin and some reaching into negative coordinates.
  const Rect boxes[] = {
      {0, 0, 10, 7}, {0, 0, 1, 1}, {0, 0, 2, 2}, {0, 0, 3, 3}, {0, 0, 4, 4}, {0, 0, 5, 2}, {2, 3, 9, 4},
      {0, 0, 11, 11}, {5, 5, 5, 5}, {10, 10, 0, 0}, {-30, -20, 17, 9}, {0, 0, 800, 600},
      {-200, -100, 2120, 1180}, {0, 0, 1920, 1080}, {100, 50, 101, 400}, {0, 0, 37, 1000}, {3, 1, 8, 2},
      {-5, -5, -1, -2}, {0, 0, 255, 254}, {0, 0, 11, 3}, {0, 0, 4, 3}, {7, 7, 3, 10}, {0, 0, 6, 40}};
  for (const Rect& b : boxes) {
    // A full ellipse is judged as a rounded box whose corner ellipse is as large as the box
    // itself.
    if (WineLeavesRowsUnset(b, b.Width(), b.Height())) continue;
    ExpectSame(Region::Ellipse(b), CreateEllipticRgn(b.left, b.top, b.right, b.bottom), "ellipse " + Describe(b));
  }
}

TEST(GdiConformance, RoundedRectangles) {
  struct Case { Rect box; int ew, eh; };
  // Corner sizes larger than the box, negative, zero and one pixel are covered as well as ordinary
  // ones.
  const Case cases[] = {
      {{0, 0, 20, 10}, 20, 10}, {{0, 0, 20, 10}, 6, 4}, {{0, 0, 20, 10}, 1, 8}, {{0, 0, 20, 10}, 8, 1},
      {{0, 0, 20, 10}, 40, 40}, {{0, 0, 20, 10}, -6, -4}, {{0, 0, 20, 10}, 0, 0}, {{20, 10, 0, 0}, 6, 6},
      {{-7, -3, 90, 61}, 33, 17}, {{0, 0, 1024, 768}, 300, 200}, {{0, 0, 3, 3}, 2, 2}, {{5, 5, 6, 6}, 2, 2},
      {{0, 0, 800, 600}, 799, 599}, {{0, 0, 101, 57}, 4, 3}, {{0, 0, 101, 57}, 3, 2},
      // Boxes of no size and of one pixel, as the last steps of "Ellipse In"
      // make them: the platform leaves a pixel above and left of the first.
      {{400, 300, 400, 300}, 800, 600}, {{0, 0, 0, 0}, 0, 0}, {{400, 300, 400, 310}, 800, 600},
      {{400, 300, 401, 301}, 800, 600}, {{399, 299, 401, 301}, 800, 600}};
  for (const Case& c : cases) {
    if (WineLeavesRowsUnset(c.box, c.ew, c.eh)) continue;
    ExpectSame(Region::RoundRect(c.box, c.ew, c.eh),
               CreateRoundRectRgn(c.box.left, c.box.top, c.box.right, c.box.bottom, c.ew, c.eh),
               "round rect " + Describe(c.box) + " " + std::to_string(c.ew) + "x" + std::to_string(c.eh));
  }
}

void ExpectPolygon(const std::vector<Point>& pts, const std::string& what) {
  std::vector<POINT> gdi;
  for (const Point& p : pts) gdi.push_back({p.x, p.y});
  // Both fill rules are tried on each outline, since they differ where it crosses or overlaps
  // itself.
  for (FillMode mode : {FillMode::Alternate, FillMode::Winding}) {
    ExpectSame(Region::Polygon(pts, mode),
               CreatePolygonRgn(gdi.data(), static_cast<int>(gdi.size()),
                                mode == FillMode::Winding ? WINDING : ALTERNATE),
               what + (mode == FillMode::Winding ? " winding" : " alternate"));
  }
}

TEST(GdiConformance, Polygons) {
  ExpectPolygon({{0, 0}, {0, 5}, {7, 0}}, "small triangle");
  ExpectPolygon({{0, 0}, {1, 0}, {0, 1}}, "one-pixel triangle");
  ExpectPolygon({{2, 3}, {6, 3}, {6, 8}, {2, 8}}, "rectangle");
  // Repeating the first point at the end adds an edge of no length.
  ExpectPolygon({{6, 8}, {2, 8}, {2, 3}, {6, 3}, {6, 8}}, "closed rectangle");
  ExpectPolygon({{0, 0}, {10, 10}}, "line");
  ExpectPolygon({{0, 5}, {10, 5}, {20, 5}}, "flat");
  // The middle of the star is wound round twice, so it is filled under winding and left open under
  // alternate.
  ExpectPolygon({{50, 0}, {79, 90}, {2, 34}, {98, 34}, {21, 90}}, "star");
  ExpectPolygon({{960, 540}, {0, 0}, {0, 1080}}, "wedge");
  ExpectPolygon({{-300, -200}, {2500, 100}, {900, 1500}}, "off the bitmap");
  ExpectPolygon({{0, 0}, {100, 100}, {100, 0}, {0, 100}}, "bow tie");
  // The inner square is joined to the outer by an edge run there and back. Both turn the same way,
  // so the hole is open under alternate but filled under winding.
  ExpectPolygon({{0, 0}, {30, 0}, {30, 30}, {0, 30}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 30}},
                "square with a hole");
  ExpectPolygon({{538, 566}, {512, 384}, {472, 547}}, "sliver");
  ExpectPolygon({{3, 1}, {3, 1}, {3, 1}}, "point");
}

TEST(GdiConformance, RandomPolygons) {
  // The fixed seed repeats the same shapes on each run with the same library, so a failure can be
  // reproduced.
  std::mt19937 rng(20261215);
  std::uniform_int_distribution<int> coord(-40, 140), count(3, 9);
  for (int i = 0; i < 400; ++i) {
    std::vector<Point> pts(static_cast<std::size_t>(count(rng)));
    for (Point& p : pts) p = {coord(rng), coord(rng)};
    // The points go into the message, enough to rebuild a failing polygon by hand.
    std::string what = "random polygon";
    for (const Point& p : pts) what += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    ExpectPolygon(pts, what);
  }
}

TEST(GdiConformance, Combinations) {
  struct Op { CombineMode ours; int gdi; };
  const Op ops[] = {{CombineMode::And, RGN_AND}, {CombineMode::Or, RGN_OR}, {CombineMode::Xor, RGN_XOR},
                    {CombineMode::Diff, RGN_DIFF}};
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-20, 120);
  int cases = 0;
  for (int i = 0; i < 200; ++i) {
    // The corners are drawn independently, so right may be less than left, or bottom less than
    // top.
    const Rect a{coord(rng), coord(rng), coord(rng), coord(rng)};
    const Rect b{coord(rng), coord(rng), coord(rng), coord(rng)};
    const Point tri[] = {{coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)}};
    // The skip comes after all the draws, so it does not shift the random numbers of later rounds.
    if (WineLeavesRowsUnset(a, a.Width(), a.Height()) || WineLeavesRowsUnset(b, 30, 20)) continue;
    ++cases;
    const POINT gtri[] = {{tri[0].x, tri[0].y}, {tri[1].x, tri[1].y}, {tri[2].x, tri[2].y}};
    for (const Op& op : ops) {
      // Both sides combine ellipse and rounded box first and the triangle second; for Diff another
      // order would give another shape.
      const Region ours = Region::Combine(
          Region::Combine(Region::Ellipse(a), Region::RoundRect(b, 30, 20), op.ours),
          Region::Polygon(tri, FillMode::Winding), op.ours);
      HRGN e = CreateEllipticRgn(a.left, a.top, a.right, a.bottom);
      HRGN r = CreateRoundRectRgn(b.left, b.top, b.right, b.bottom, 30, 20);
      HRGN t = CreatePolygonRgn(gtri, 3, WINDING);
      // CombineRgn needs an existing region as its destination, and this one is replaced by the
      // result. It may also be a source, as in the second call.
      HRGN out = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(out, e, r, op.gdi);
      CombineRgn(out, out, t, op.gdi);
      // The three sources are freed here; the combined region is freed by ExpectSame.
      DeleteObject(e);
      DeleteObject(r);
      DeleteObject(t);
      ExpectSame(ours, out, "combination " + std::to_string(i) + " of " + Describe(a) + " " + Describe(b) +
                                " op " + std::to_string(op.gdi));
      EXPECT_TRUE(ours.Valid());
    }
  }
  // Guards against the skip quietly emptying the test: more than 150 of the 200 rounds must really
  // be compared.
  EXPECT_GT(cases, 150);
}

TEST(GdiConformance, OnlyNarrowEllipsesAreLeftOut) {
  // Here w = 2 and h = 4: x passes 1 while y is still 2, short of row 3.
  EXPECT_TRUE(WineLeavesRowsUnset({0, 0, 3, 5}, 3, 5));
  EXPECT_TRUE(WineLeavesRowsUnset({0, 0, 6, 40}, 6, 40));
  EXPECT_FALSE(WineLeavesRowsUnset({0, 0, 10, 7}, 10, 7));
  EXPECT_FALSE(WineLeavesRowsUnset({0, 0, 1920, 1080}, 1920, 1080));
  // The corner size decides, not the box.
  EXPECT_FALSE(WineLeavesRowsUnset({0, 0, 800, 600}, 300, 200));
}

TEST(GdiConformance, PointTestAndBounds) {
  HRGN g = CreateEllipticRgn(-7, 3, 40, 31);
  const Region ours = Region::Ellipse({-7, 3, 40, 31});
  RECT box;
  GetRgnBox(g, &box);
  // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(ours.Bounds(), (Rect{box.left, box.top, box.right, box.bottom}));
  // The scan goes a few pixels beyond the box on every side, so points outside are tested too.
  for (int y = 0; y < 35; ++y)
    for (int x = -10; x < 45; ++x) EXPECT_EQ(ours.Contains(x, y), PtInRegion(g, x, y) != FALSE) << x << "," << y;
  // This region never went through ExpectSame, so it is deleted here.
  DeleteObject(g);
}

}  // namespace
}  // namespace gs::gfx

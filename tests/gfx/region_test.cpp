#include "gfx/region.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gs::gfx {
namespace {

// Renders a region as rows of '#' and '.' over a box, for readable failures.
std::vector<std::string> Picture(const Region& r, const Rect& box) {
  std::vector<std::string> rows;
  for (int y = box.top; y < box.bottom; ++y) {
    std::string row;
    for (int x = box.left; x < box.right; ++x) row += r.Contains(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// Rectangles as the platform lists them, expanded to the same picture.
std::vector<std::string> FromRects(const std::vector<Rect>& rects, const Rect& box) {
  std::vector<std::string> rows(static_cast<std::size_t>(box.Height()),
                                std::string(static_cast<std::size_t>(box.Width()), '.'));
  for (const Rect& r : rects)
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        rows[static_cast<std::size_t>(y - box.top)][static_cast<std::size_t>(x - box.left)] = '#';
  return rows;
}

// Shapes as the platform's GDI builds them (rectangles read back from its
// region data).
TEST(Region, MatchesThePlatformsShapes) {
  const Rect box{-1, -1, 22, 12};
  EXPECT_EQ(Picture(Region::Ellipse({0, 0, 10, 7}), box),
            FromRects({{2, 0, 7, 1}, {1, 1, 8, 2}, {0, 2, 9, 3}, {0, 3, 9, 4}, {1, 4, 8, 5}, {2, 5, 7, 6}}, box));
  EXPECT_EQ(Picture(Region::RoundRect({0, 0, 20, 10}, 20, 10), box),
            FromRects({{5, 0, 14, 1}, {3, 1, 16, 2}, {1, 2, 18, 3}, {0, 3, 19, 6}, {1, 6, 18, 7}, {3, 7, 16, 8},
                       {5, 8, 14, 9}}, box));
  const Point tri[] = {{0, 0}, {0, 5}, {7, 0}};
  EXPECT_EQ(Region::Polygon(tri, FillMode::Winding).Rects(),
            (std::vector<Rect>{{0, 0, 7, 1}, {0, 1, 6, 2}, {0, 2, 5, 3}, {0, 3, 3, 4}, {0, 4, 2, 5}}));
  const Region a = Region::FromRect({0, 0, 6, 4}), b = Region::FromRect({3, 2, 9, 6});
  EXPECT_EQ((a | b).Rects(), (std::vector<Rect>{{0, 0, 6, 2}, {0, 2, 9, 4}, {3, 4, 9, 6}}));
  EXPECT_EQ((a ^ b).Rects(), (std::vector<Rect>{{0, 0, 6, 2}, {0, 2, 3, 4}, {6, 2, 9, 4}, {3, 4, 9, 6}}));
  EXPECT_EQ((a & b).Rects(), (std::vector<Rect>{{3, 2, 6, 4}}));
  EXPECT_EQ(Region::Combine(a, b, CombineMode::Diff).Rects(), (std::vector<Rect>{{0, 0, 6, 2}, {0, 2, 3, 4}}));
}

TEST(Region, PolygonFillModesDifferWhereTheOutlineWindsTwice) {
  // A five-pointed star: its centre pentagon is wound twice.
  const Point star[] = {{50, 0}, {79, 90}, {2, 34}, {98, 34}, {21, 90}};
  const Region alt = Region::Polygon(star, FillMode::Alternate);
  const Region wind = Region::Polygon(star, FillMode::Winding);
  EXPECT_FALSE(alt.Contains(50, 50));
  EXPECT_TRUE(wind.Contains(50, 50));
  EXPECT_TRUE(alt.Contains(50, 10) && wind.Contains(50, 10));
  EXPECT_TRUE(alt.Valid() && wind.Valid());
  // The winding fill holds every pixel of the alternate one.
  EXPECT_TRUE(Region::Combine(alt, wind, CombineMode::Diff).Empty());
}

TEST(Region, PolygonIncludesLeftAndTopEdgesOnly) {
  const Point square[] = {{2, 3}, {6, 3}, {6, 8}, {2, 8}};
  const Region r = Region::Polygon(square, FillMode::Alternate);
  EXPECT_EQ(r.Rects(), (std::vector<Rect>{{2, 3, 6, 8}}));
  // Rectangle regions accept corners in any order.
  EXPECT_EQ(Region::FromRect({6, 8, 2, 3}), r);
}

TEST(Region, DegenerateShapes) {
  const Point line[] = {{0, 0}, {10, 10}};
  const Point flat[] = {{0, 5}, {10, 5}, {20, 5}};
  EXPECT_TRUE(Region::Polygon(line, FillMode::Winding).Empty());
  EXPECT_TRUE(Region::Polygon(flat, FillMode::Winding).Empty());
  EXPECT_TRUE(Region::Polygon({}, FillMode::Winding).Empty());
  EXPECT_TRUE(Region::FromRect({3, 3, 3, 9}).Empty());
  EXPECT_EQ(Region().Bounds(), (Rect{}));
  // The platform trims a pixel off the right and bottom of ellipse boxes, so
  // a box one pixel wide is empty and one two pixels wide is a column.
  EXPECT_TRUE(Region::Ellipse({0, 0, 1, 10}).Empty());
  EXPECT_EQ(Region::Ellipse({0, 0, 2, 10}).Rects(), (std::vector<Rect>{{0, 0, 1, 9}}));
}

TEST(Region, CornersTwoPixelsWideKeepTheirLastRowToTheEnd) {
  // After the trim the box is columns 0 and 1: the corner walk draws the
  // middle row and stops; the rows below repeat it, the rows above mirror.
  EXPECT_EQ(Region::Ellipse({0, 0, 3, 5}).Rects(), (std::vector<Rect>{{0, 0, 2, 4}}));
  EXPECT_EQ(Region::RoundRect({0, 0, 101, 57}, 2, 3).Rects(), (std::vector<Rect>{{0, 0, 100, 56}}));
}

TEST(Region, CombiningKeepsTheBandsCanonical) {
  EXPECT_EQ((Region::FromRect({0, 0, 10, 5}) | Region::FromRect({0, 5, 10, 9})).Rects(),
            (std::vector<Rect>{{0, 0, 10, 9}}));
  EXPECT_EQ((Region::FromRect({0, 0, 5, 5}) | Region::FromRect({5, 0, 9, 5})).Rects(),
            (std::vector<Rect>{{0, 0, 9, 5}}));
  const Region e = Region::Ellipse({0, 0, 40, 30});
  EXPECT_TRUE((e ^ e).Empty());
  EXPECT_EQ(e | Region(), e);
  EXPECT_TRUE(e.Valid());
  EXPECT_EQ(e.Bounds(), (Rect{0, 0, 39, 29}));
}

TEST(Region, OffsetMovesEveryPixel) {
  const Region r = Region::Ellipse({0, 0, 10, 7});
  Region moved = r;
  moved.Offset(-3, 100);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(r.Contains(x, y), moved.Contains(x - 3, y + 100));
}

}  // namespace
}  // namespace gs::gfx

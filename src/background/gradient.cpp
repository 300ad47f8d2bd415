#include "background/gradient.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "gfx/region.h"

namespace gs::background {
namespace {

using gfx::Canvas;
using gfx::MulDiv;
using gfx::Pixel;
using gfx::Point;
using gfx::Rect;
using gfx::Region;

// The colour of band i of n: each channel moves from colour 1 by
// MulDiv(i, difference, n), so band 0 is colour 1 and band n is colour 2.
class Blend {
 public:
  Blend(gfx::ColorRef from, gfx::ColorRef to)
      : r1_(Channel(from, 0)),
        g1_(Channel(from, 8)),
        b1_(Channel(from, 16)),
        dr_(Channel(to, 0) - r1_),
        dg_(Channel(to, 8) - g1_),
        db_(Channel(to, 16) - b1_) {}

  Pixel At(int i, int n) const {
    // A mirrored style on a bitmap one pixel high (or wide) has n = 0, where
    // MulDiv gives -1 and would darken colour 1 by one step; its only band is
    // band 0, which is colour 1.
    if (n == 0) return gfx::Rgb(Byte(r1_), Byte(g1_), Byte(b1_));
    return gfx::Rgb(Byte(r1_ + MulDiv(i, dr_, n)), Byte(g1_ + MulDiv(i, dg_, n)),
                    Byte(b1_ + MulDiv(i, db_, n)));
  }

 private:
  static int Channel(gfx::ColorRef c, int shift) { return static_cast<int>((c >> shift) & 0xFFu); }
  static unsigned Byte(int v) { return static_cast<unsigned>(v) & 0xFFu; }

  int r1_, g1_, b1_, dr_, dg_, db_;
};

int Trunc(double v) { return static_cast<int>(v); }

// A length or coordinate measured on the bitmap: w * W + h * H + c.
struct Measure {
  int w = 0;
  int h = 0;
  int c = 0;
  double Of(int width, int height) const {
    return static_cast<double>(w) * width + static_cast<double>(h) * height + c;
  }
};

// A walk of the diagonal styles: from a corner along one edge of the bitmap
// while the distance s is below `turn`, then from `corner` along the next
// edge. Coordinates are computed in floating point and truncated.
struct Walk {
  Measure start_x, start_y;
  int dx1, dy1;
  Measure turn;
  Measure corner_x, corner_y;
  int dx2, dy2;

  bool Turned(double s, int width, int height) const { return !(s < turn.Of(width, height)); }
  Point Corner(int width, int height) const {
    return {Trunc(corner_x.Of(width, height)), Trunc(corner_y.Of(width, height))};
  }
  Point At(double s, int width, int height) const {
    if (!Turned(s, width, height))
      return {Trunc(start_x.Of(width, height) + dx1 * s), Trunc(start_y.Of(width, height) + dy1 * s)};
    const double t = s - turn.Of(width, height);
    return {Trunc(corner_x.Of(width, height) + dx2 * t), Trunc(corner_y.Of(width, height) + dy2 * t)};
  }
};

enum class Shape {
  kColumns,        // vertical stripes from left to right
  kRows,           // horizontal stripes from top to bottom
  kEllipses,       // shrinking ellipses around the middle
  kFrames,         // shrinking rectangles
  kMirrorRows,     // one-pixel rows from the top and bottom edges inward
  kMirrorColumns,  // one-pixel columns from the left and right edges inward
  kDiagonal,       // bands between two walks from one corner
  kWedges,         // four fans of triangles from the middle
  kCornerSweep,
  kBowTie,
};

struct StyleRow {
  Shape shape;
  // Number of bands, band 0 first, and the n of their colour; the mirrored
  // styles take both from the bitmap's size.
  int bands;
  int divisor;
  Walk a{};
  Walk b{};
};

constexpr Measure kZero{0, 0, 0};
constexpr Measure kW{1, 0, 0};
constexpr Measure kH{0, 1, 0};
constexpr Measure kRight{1, 0, -1};   // W - 1
constexpr Measure kBottom{0, 1, -1};  // H - 1

constexpr std::array<StyleRow, 13> kStyles{{
    {Shape::kColumns, 256, 255},
    {Shape::kRows, 256, 255},
    {Shape::kEllipses, 156, 155},
    {Shape::kFrames, 256, 255},
    {Shape::kMirrorRows, 0, 0},
    {Shape::kMirrorColumns, 0, 0},
    // From the top-left: A along the top edge, then down the right edge;
    // B down the left edge, then along the bottom edge.
    {Shape::kDiagonal, 255, 255,
     {kZero, kZero, 1, 0, kW, kRight, kZero, 0, 1},
     {kZero, kZero, 0, 1, kH, kZero, kBottom, 1, 0}},
    // From the top-right: A down the right edge, then left along the bottom;
    // B left along the top edge, then down the left edge.
    {Shape::kDiagonal, 255, 255,
     {kRight, kZero, 0, 1, kH, kRight, kBottom, -1, 0},
     {kRight, kZero, -1, 0, kRight, kZero, kZero, 0, 1}},
    // From the bottom-right: A up the right edge, then left along the top;
    // B left along the bottom edge, then up the left edge.
    {Shape::kDiagonal, 255, 255,
     {kRight, kBottom, 0, -1, kBottom, kRight, kZero, -1, 0},
     {kRight, kBottom, -1, 0, kRight, kZero, kBottom, 0, -1}},
    // From the bottom-left: A up the left edge, then right along the top;
    // B right along the bottom edge, then up the right edge.
    {Shape::kDiagonal, 255, 255,
     {kZero, kBottom, 0, -1, kBottom, kZero, kZero, 1, 0},
     {kZero, kBottom, 1, 0, kW, kRight, kBottom, 0, -1}},
    {Shape::kWedges, 256, 255},
    {Shape::kCornerSweep, 256, 255},
    {Shape::kBowTie, 256, 255},
}};

// Styles 2 and 3 paint for band i only the part that the next band does not
// cover. A pixel's colour is still that of the last band holding it, as if
// every band were filled whole in order, at a fraction of the cost (the
// nested shapes of a full-screen gradient would otherwise write each pixel
// about 80 times). `next_shape` yields the bands' shapes in order.
template <typename NextShape>
void PaintLayered(Canvas& canvas, const StyleRow& row, const Blend& blend, NextShape next_shape) {
  Region next = next_shape();
  for (int i = 0; i < row.bands; ++i) {
    Region visible = std::move(next);
    if (i + 1 < row.bands) {
      next = next_shape();
      visible = Region::Combine(visible, next, gfx::CombineMode::Diff);
    }
    if (!visible.Empty()) canvas.FillRegion(visible, blend.At(i, row.divisor));
  }
}

// The walks of the diagonal styles run along the bitmap's last column and
// row (W - 1, H - 1), which the polygon fill leaves out as right and bottom
// edges, and a band whose stretch of a walk turns a corner would cut that
// corner off. Each band therefore goes round the corner it passes and also
// paints its own stretch of the last column and row, so that the bands
// cover the whole bitmap.
void PaintDiagonal(Canvas& canvas, const StyleRow& row, const Blend& blend, int width, int height) {
  const double step = static_cast<double>(width + height) / 255;
  std::vector<Point> points;
  for (int i = 0; i < row.bands; ++i) {
    const double s0 = i * step;
    const double s1 = (i + 1) * step;
    const bool a_turns = !row.a.Turned(s0, width, height) && row.a.Turned(s1, width, height);
    const bool b_turns = !row.b.Turned(s0, width, height) && row.b.Turned(s1, width, height);
    points.clear();
    points.push_back(row.a.At(s0, width, height));
    if (a_turns) points.push_back(row.a.Corner(width, height));
    points.push_back(row.a.At(s1, width, height));
    points.push_back(row.b.At(s1, width, height));
    if (b_turns) points.push_back(row.b.Corner(width, height));
    points.push_back(row.b.At(s0, width, height));

    const Pixel colour = blend.At(i, row.divisor);
    canvas.FillPolygon(points, colour);
    for (std::size_t k = 0; k < points.size(); ++k) {
      const Point p = points[k];
      const Point q = points[(k + 1) % points.size()];
      if (p.x == width - 1 && q.x == width - 1) {
        canvas.FillRect({p.x, std::min(p.y, q.y), p.x + 1, std::max(p.y, q.y) + 1}, colour);
      } else if (p.y == height - 1 && q.y == height - 1) {
        canvas.FillRect({std::min(p.x, q.x), p.y, std::max(p.x, q.x) + 1, p.y + 1}, colour);
      }
    }
  }
}

void PaintWedges(Canvas& canvas, const StyleRow& row, const Blend& blend, int width, int height) {
  const Point c{width / 2, height / 2};
  for (int i = 0; i < row.bands; ++i) {
    const int xi = MulDiv(i, width, 255);
    const int xj = MulDiv(i + 1, width, 255);
    const int yi = MulDiv(i, height, 255);
    const int yj = MulDiv(i + 1, height, 255);
    // Left edge downward, right edge upward, top edge rightward, bottom edge
    // leftward: colour 1 meets the top-left and bottom-right corners. The
    // four triangles of a band, one outline through the centre four times,
    // fill as one even-odd polygon: they never share a pixel, so that gives
    // the pixels of the four fills at a quarter of the calls.
    const std::array<Point, 12> triangles{{
        c, {0, yi}, {0, yj},
        c, {width, height - yi}, {width, height - yj},
        c, {xi, 0}, {xj, 0},
        c, {width - xi, height}, {width - xj, height},
    }};
    canvas.FillPolygon(triangles, blend.At(i, row.divisor), gfx::FillMode::Alternate);
  }
}

// Styles 11 and 12: band i is a quadrilateral and later ones overlap it.
// Band i paints the even-odd fill of its outline followed by the next band's,
// which is every pixel in exactly one of the two. A pixel's colour is then
// that of the last band holding it, as if every band were filled whole in
// order: that band K paints it (it is not in band K + 1) and no later band
// does (it is in neither of their pair). The two outlines are joined by one
// edge drawn there and back, which cancels.
template <typename Quad>
void PaintQuadrilaterals(Canvas& canvas, const StyleRow& row, const Blend& blend, Quad quad) {
  for (int i = 0; i < row.bands; ++i) {
    const std::array<Point, 4> a = quad(i);
    const Pixel colour = blend.At(i, row.divisor);
    if (i + 1 == row.bands) {
      canvas.FillPolygon(a, colour, gfx::FillMode::Alternate);
      continue;
    }
    const std::array<Point, 4> b = quad(i + 1);
    const std::array<Point, 10> pair{{a[0], a[1], a[2], a[3], a[0], b[0], b[1], b[2], b[3], b[0]}};
    canvas.FillPolygon(pair, colour, gfx::FillMode::Alternate);
  }
}

void Paint(Canvas& canvas, const StyleRow& row, const Blend& blend) {
  const int width = canvas.Width();
  const int height = canvas.Height();
  switch (row.shape) {
    case Shape::kColumns:
      for (int i = 0; i < row.bands; ++i)
        canvas.FillRect({MulDiv(i, width, 256), 0, MulDiv(i + 1, width, 256), height},
                        blend.At(i, row.divisor));
      break;
    case Shape::kRows:
      for (int i = 0; i < row.bands; ++i)
        canvas.FillRect({0, MulDiv(i, height, 256), width, MulDiv(i + 1, height, 256)},
                        blend.At(i, row.divisor));
      break;
    case Shape::kMirrorRows: {
      const int half = height / 2;
      for (int i = 0; i <= half; ++i) {
        const Pixel colour = blend.At(i, half);
        canvas.FillRect({0, i, width, i + 1}, colour);
        canvas.FillRect({0, height - 1 - i, width, height - i}, colour);
      }
      break;
    }
    case Shape::kMirrorColumns: {
      const int half = width / 2;
      for (int i = 0; i <= half; ++i) {
        const Pixel colour = blend.At(i, half);
        canvas.FillRect({i, 0, i + 1, height}, colour);
        canvas.FillRect({width - 1 - i, 0, width - i, height}, colour);
      }
      break;
    }
    case Shape::kEllipses: {
      // On small bitmaps (below about 20 pixels a side) the first ellipse no
      // longer reaches the corners; they take the outermost colour.
      canvas.Target().Fill(blend.At(0, row.divisor));
      double l = 0 - width / 4.0;
      double t = 0 - height / 4.0;
      double r = width + width / 4.0 + 4;
      double b = height + height / 4.0 + 4;
      const double dx = (width / 4.0 + width / 2.0) / 155;
      const double dy = (height / 4.0 + height / 2.0) / 155;
      PaintLayered(canvas, row, blend, [&] {
        l += dx;
        r -= dx;
        t += dy;
        b -= dy;
        // The last boxes are inside out; the platform orders a shape's
        // corners before drawing it.
        return Region::Ellipse(Rect{Trunc(l), Trunc(t), Trunc(r), Trunc(b)}.Normalized());
      });
      break;
    }
    case Shape::kFrames: {
      double l = 0;
      double t = 0;
      double r = width;
      double b = height;
      const double dx = width / 2.0 / 255;
      const double dy = height / 2.0 / 255;
      PaintLayered(canvas, row, blend, [&] {
        const Rect box = Rect{Trunc(l), Trunc(t), Trunc(r), Trunc(b)}.Normalized();
        l += dx;
        r -= dx;
        t += dy;
        b -= dy;
        return box.Empty() ? Region() : Region::FromRect(box);
      });
      break;
    }
    case Shape::kDiagonal:
      PaintDiagonal(canvas, row, blend, width, height);
      break;
    case Shape::kWedges:
      PaintWedges(canvas, row, blend, width, height);
      break;
    case Shape::kCornerSweep:
      PaintQuadrilaterals(canvas, row, blend, [&](int i) {
        const int x = MulDiv(i, width, 255);
        const int y = MulDiv(i, height, 255);
        return std::array<Point, 4>{{{x, y}, {0, height - y}, {width, height}, {width, 0}}};
      });
      break;
    case Shape::kBowTie:
      PaintQuadrilaterals(canvas, row, blend, [&](int i) {
        const int x = MulDiv(i, width / 2, 255);
        const int y = MulDiv(i, height / 2, 255);
        return std::array<Point, 4>{{{x, y}, {0, height}, {width - x, height - y}, {width, 0}}};
      });
      break;
  }
}

}  // namespace

void DrawGradient(gfx::Canvas& canvas, TGradientStyle style, gfx::ColorRef colour1,
                  gfx::ColorRef colour2, const gfx::Rect& rect) {
  const auto index = static_cast<std::size_t>(style);
  // The usual case, a gradient over the whole of an unclipped target, is
  // painted in place: a second screen-sized bitmap costs a show's start
  // more than the painting itself.
  if (rect == canvas.Target().Bounds() && !canvas.Clip().has_value()) {
    // Black first, as a new bitmap would be: not every style covers every
    // pixel of a small target.
    canvas.Target().Fill(gfx::Rgb(0, 0, 0));
    if (index < kStyles.size()) Paint(canvas, kStyles[index], Blend(colour1, colour2));
    canvas.Touch(rect);
    return;
  }
  gfx::Bitmap work(rect.right, rect.bottom);
  if (index < kStyles.size() && !work.Empty()) {
    Canvas work_canvas(work);
    Paint(work_canvas, kStyles[index], Blend(colour1, colour2));
  }
  canvas.Copy(0, 0, work, work.Bounds());
}

TGradientStyle GradientStyleFromPayload(std::int32_t value) {
  using enum TGradientStyle;
  constexpr std::array<TGradientStyle, 8> kMap{gsVertical,         gsHorizontal,     gsElliptic,
                                               gsRectangular,      gsHorizontalMirror,
                                               gsVerticalMirror,   gsCentreWedges,   gsBowTie};
  if (value < 1 || value > static_cast<std::int32_t>(kMap.size())) return kMap[0];
  return kMap[static_cast<std::size_t>(value - 1)];
}

}  // namespace gs::background

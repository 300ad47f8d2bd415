// Polygon effects (77..95): every frame uncovers the new picture inside a
// union of triangles (diagonal wipes, propeller blades, clock hands,
// diamonds, a grid of small triangles). Nothing moves; what a frame has
// uncovered stays.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include "gfx/geometry.h"
#include "gfx/region.h"
#include "transitions/effect.h"
#include "transitions/movers.h"
#include "transitions/regions.h"

namespace gs::transitions {

namespace {

struct Triangle {
  gfx::Point p, q, r;
};
using Triangles = std::vector<Triangle>;

struct Geometry {
  int w, h, s, cx, cy;
};

// ceil(num / den) with an integer numerator and a floating division.
int CeilDiv(std::int64_t num, double den) {
  return static_cast<int>(std::ceil(static_cast<double>(num) / den));
}
// e = ceil(i * W / S) and f = ceil(i * H / S).
int E(const Geometry& g, int i) { return CeilDiv(std::int64_t{i} * g.w, g.s); }
int F(const Geometry& g, int i) { return CeilDiv(std::int64_t{i} * g.h, g.s); }

// A builder appends frame i's triangles in the order they are united. It may
// change i: "Triangles" jumps to its last frame.
using Builder = void (*)(const Geometry&, int& i, Triangles&);

void DiagonalUpLeft(const Geometry& g, int& i, Triangles& t) {
  t.push_back({{0, 0}, {0, CeilDiv(2LL * i * g.h, g.s)}, {CeilDiv(2LL * i * g.w, g.s), 0}});
}
void DiagonalUpRight(const Geometry& g, int& i, Triangles& t) {
  t.push_back(
      {{g.w, 0}, {g.w, CeilDiv(2LL * i * g.h, g.s)}, {g.w - CeilDiv(2LL * i * g.w, g.s), 0}});
}
void DiagonalBottomRight(const Geometry& g, int& i, Triangles& t) {
  t.push_back({{g.w, g.h},
               {g.w, g.h - CeilDiv(2LL * i * g.h, g.s)},
               {g.w - CeilDiv(2LL * i * g.w, g.s), g.h}});
}
void DiagonalBottomLeft(const Geometry& g, int& i, Triangles& t) {
  t.push_back(
      {{0, g.h}, {0, g.h - CeilDiv(2LL * i * g.h, g.s)}, {CeilDiv(2LL * i * g.w, g.s), g.h}});
}

void PropellerClockwise(const Geometry& g, int& i, Triangles& t) {
  const int e = E(g, i), f = F(g, i);
  const gfx::Point c{g.cx, g.cy};
  t.push_back({{0, 0}, c, {e, 0}});
  t.push_back({{0, g.h}, c, {0, g.h - f}});
  t.push_back({{g.w, g.h}, c, {g.w - e, g.h}});
  t.push_back({{g.w, 0}, c, {g.w, f}});
}
void PropellerCounterClockwise(const Geometry& g, int& i, Triangles& t) {
  const int e = E(g, i), f = F(g, i);
  const gfx::Point c{g.cx, g.cy};
  t.push_back({{g.w, 0}, c, {g.w - e, 0}});
  t.push_back({{0, 0}, c, {0, f}});
  t.push_back({{0, g.h}, c, {e, g.h}});
  t.push_back({{g.w, g.h}, c, {g.w, g.h - f}});
}

// The clocks change edge by quarters of S, compared in floating point; the
// later quarters measure ((i - start) * 4) * size / S.
int Quarter(const Geometry& g, int i) {
  const double s = g.s;
  if (i <= s / 4) return 0;
  if (i <= s / 2) return 1;
  if (i <= 3 * g.s / 4.0) return 2;
  return 3;
}
int QuarterTravel(const Geometry& g, int i, double start, int size) {
  return static_cast<int>(std::ceil((i - start) * 4 * size / g.s));
}

void Clock(const Geometry& g, int& i, Triangles& t) {
  const gfx::Point c{g.cx, g.cy};
  switch (Quarter(g, i)) {
    case 0: t.push_back({{0, 0}, c, {CeilDiv(4LL * i * g.w, g.s), 0}}); break;
    case 1: t.push_back({{g.w, 0}, c, {g.w, QuarterTravel(g, i, g.s / 4.0, g.h)}}); break;
    case 2: t.push_back({{g.w, g.h}, c, {g.w - QuarterTravel(g, i, g.s / 2.0, g.w), g.h}}); break;
    default: t.push_back({{0, g.h}, c, {0, g.h - QuarterTravel(g, i, 3 * g.s / 4.0, g.h)}}); break;
  }
}
void ClockCounterClockwise(const Geometry& g, int& i, Triangles& t) {
  const gfx::Point c{g.cx, g.cy};
  switch (Quarter(g, i)) {
    case 0: t.push_back({{0, 0}, c, {0, CeilDiv(4LL * i * g.h, g.s)}}); break;
    case 1: t.push_back({{0, g.h}, c, {QuarterTravel(g, i, g.s / 4.0, g.w), g.h}}); break;
    case 2: t.push_back({{g.w, g.h}, c, {g.w, g.h - QuarterTravel(g, i, g.s / 2.0, g.h)}}); break;
    default: t.push_back({{g.w, 0}, c, {g.w - QuarterTravel(g, i, 3 * g.s / 4.0, g.w), 0}}); break;
  }
}

// Turns by one radian per frame. Both coordinates are offset by the centre
// column, and the x radius follows the height, the y radius the width:
// the figure wanders off the centre on purpose, and the final full draw
// completes whatever it leaves.
void ChaosStar(const Geometry& g, int& i, Triangles& t) {
  const long double angle = i;
  const long double rx = static_cast<long double>(std::int64_t{i} * g.h) / g.s;
  const long double ry = static_cast<long double>(std::int64_t{i} * g.w) / g.s;
  const long double half_pi = std::numbers::pi_v<long double> / 2;
  auto round = [](long double v) { return static_cast<int>(std::nearbyint(v)); };
  t.push_back({{g.cx, g.cy},
               {g.cx + round(std::cos(angle) * rx), g.cx + round(std::sin(angle) * ry)},
               {g.cx + round(std::cos(angle + half_pi) * rx),
                g.cx + round(std::sin(angle + half_pi) * ry)}});
}

void WindowWasher(const Geometry& g, int& i, Triangles& t) {
  const int e = E(g, i), f = F(g, i);
  t.push_back({{0, 0}, {0, g.h}, {e, g.h - f}});
  t.push_back({{g.w, g.h}, {g.w, 0}, {g.w - e, f}});
}

// A 7 x 7 grid of right triangles, one at the top-left corner of every
// sixth of the picture, edges included. At i = M the legs are a third of
// the picture, so the grid covers it; the frame after that is the last.
void TriangleGrid(const Geometry& g, int& i, Triangles& t) {
  const int m = static_cast<int>(std::ceil(g.s / 2.0));
  if (i > m) i = g.s + 1;
  const int a = static_cast<int>(std::ceil(static_cast<double>(std::int64_t{i} * g.w) / m / 3));
  const int b = static_cast<int>(std::ceil(static_cast<double>(std::int64_t{i} * g.h) / m / 3));
  t.push_back({{0, 0}, {0, b}, {a, 0}});
  for (int c = 0; c <= 6; ++c) {
    for (int r = 0; r <= 6; ++r) {
      const int x = c * g.w / 6;
      const int y = r * g.h / 6;
      t.push_back({{x, y}, {x, y + b}, {x + a, y}});
    }
  }
}

// Quarter clocks: the hand pivots at a corner and its end travels
// d(i) = ceil(i * (W + H) / S) along the two far edges. Case B is the one
// frame in which the end passes the corner between them.
enum class QuarterCase { A, B, C };
QuarterCase CaseOf(const Geometry& g, int i, int first_edge, int& d) {
  d = CeilDiv(std::int64_t{i} * (g.w + g.h), g.s);
  if (d <= first_edge) return QuarterCase::A;
  if (CeilDiv(std::int64_t{i - 1} * (g.w + g.h), g.s) <= first_edge) return QuarterCase::B;
  return QuarterCase::C;
}

void QuarterClockBottomRight(const Geometry& g, int& i, Triangles& t) {
  int d = 0;
  switch (CaseOf(g, i, g.w, d)) {
    case QuarterCase::A: t.push_back({{0, 0}, {0, g.h}, {d, 0}}); break;
    case QuarterCase::B: t.push_back({{0, 0}, {0, g.h}, {g.w, 0}}); break;
    case QuarterCase::C: t.push_back({{g.w, 0}, {0, g.h}, {g.w, d - g.w}}); break;
  }
}
void QuarterCounterClockUpLeft(const Geometry& g, int& i, Triangles& t) {
  int d = 0;
  switch (CaseOf(g, i, g.h, d)) {
    case QuarterCase::A: t.push_back({{g.w, g.h}, {0, g.h}, {g.w, g.h - d}}); break;
    case QuarterCase::B: t.push_back({{0, g.h}, {g.w, g.h}, {g.w, 0}}); break;
    case QuarterCase::C: t.push_back({{g.w, 0}, {0, g.h}, {g.w - (d - g.h), 0}}); break;
  }
}
void QuarterClockUpLeft(const Geometry& g, int& i, Triangles& t) {
  int d = 0;
  switch (CaseOf(g, i, g.w, d)) {
    case QuarterCase::A: t.push_back({{g.w, g.h}, {g.w, 0}, {g.w - d, g.h}}); break;
    case QuarterCase::B: t.push_back({{g.w, g.h}, {g.w, 0}, {0, g.h}}); break;
    case QuarterCase::C: t.push_back({{0, g.h}, {g.w, 0}, {0, g.h - (d - g.w)}}); break;
  }
}
void QuarterCounterClockBottomLeft(const Geometry& g, int& i, Triangles& t) {
  int d = 0;
  switch (CaseOf(g, i, g.h, d)) {
    case QuarterCase::A: t.push_back({{0, 0}, {g.w, 0}, {0, d}}); break;
    case QuarterCase::B: t.push_back({{g.w, 0}, {0, 0}, {0, g.h}}); break;
    case QuarterCase::C: t.push_back({{0, g.h}, {g.w, 0}, {d - g.h, g.h}}); break;
  }
}

void DiamondIn(const Geometry& g, int& i, Triangles& t) {
  const int e = E(g, i), f = F(g, i);
  t.push_back({{0, 0}, {0, f}, {e, 0}});
  t.push_back({{g.w, 0}, {g.w, f}, {g.w - e, 0}});
  t.push_back({{g.w, g.h}, {g.w, g.h - f}, {g.w - e, g.h}});
  t.push_back({{0, g.h}, {0, g.h - f}, {e, g.h}});
}
void DiamondOut(const Geometry& g, int& i, Triangles& t) {
  const int e = E(g, i), f = F(g, i);
  const gfx::Point c{g.cx, g.cy};
  t.push_back({c, {g.cx, g.cy - f}, {g.cx - e, g.cy}});
  t.push_back({c, {g.cx, g.cy - f}, {g.cx + e, g.cy}});
  t.push_back({c, {g.cx, g.cy + f}, {g.cx + e, g.cy}});
  t.push_back({c, {g.cx, g.cy + f}, {g.cx - e, g.cy}});
}
void CornersOne(const Geometry& g, int& i, Triangles& t) {
  const int e = E(g, i), f = F(g, i);
  t.push_back({{0, 0}, {0, f}, {e, 0}});
  t.push_back({{g.w, g.h}, {g.w, g.h - f}, {g.w - e, g.h}});
}
void CornersTwo(const Geometry& g, int& i, Triangles& t) {
  const int e = E(g, i), f = F(g, i);
  t.push_back({{g.w, 0}, {g.w, f}, {g.w - e, 0}});
  t.push_back({{0, g.h}, {0, g.h - f}, {e, g.h}});
}

struct PolygonVariant {
  Builder build;
  // Every triangle of a frame has a vertical left leg and a horizontal top
  // leg (see RightTriangleRows).
  bool right_triangles;
};

constexpr std::array<PolygonVariant, 19> kVariants = {{
    {DiagonalUpLeft, false},                 // 77 "Diagonal Unfold From Up Left"
    {DiagonalUpRight, false},                // 78 "Diagonal Unfold From Up Right"
    {DiagonalBottomRight, false},            // 79 "Diagonal Unfold From Bottom Right"
    {DiagonalBottomLeft, false},             // 80 "Diagonal Unfold From Bottom Left"
    {PropellerClockwise, false},             // 81 "Propeller Clockwise"
    {PropellerCounterClockwise, false},      // 82 "Propeller Counter-Clockwise"
    {Clock, false},                          // 83 "Clock"
    {ClockCounterClockwise, false},          // 84 "Clock Counter-Clockwise"
    {ChaosStar, false},                      // 85 "Chaos Star"
    {WindowWasher, false},                   // 86 "Window Washer"
    {TriangleGrid, true},                    // 87 "Triangles"
    {QuarterClockBottomRight, false},        // 88 "Quarter Clock To Bottom Right"
    {QuarterCounterClockUpLeft, false},      // 89 "Quarter Counter Clock To Up Left"
    {QuarterClockUpLeft, false},             // 90 "Quarter Clock To Up Left"
    {QuarterCounterClockBottomLeft, false},  // 91 "Quarter Counter Clock To Bottom Left"
    {DiamondIn, false},                      // 92 "Diamond In"
    {DiamondOut, false},                     // 93 "Diamond Out"
    {CornersOne, false},                     // 94 "Diagonal Unfold From Corners 1"
    {CornersTwo, false},                     // 95 "Diagonal Unfold From Corners 2"
}};

// The union of the triangles, in the order written.
gfx::Region UniteTriangles(const Triangles& triangles) {
  gfx::Region region;
  for (std::size_t k = 0; k < triangles.size(); ++k) {
    const Triangle& t = triangles[k];
    gfx::Region piece = TriangleRegion(t.p.x, t.p.y, t.q.x, t.q.y, t.r.x, t.r.y);
    if (k == 0)
      region = std::move(piece);
    else
      AddRegion(region, std::move(piece));
  }
  return region;
}

// Right triangles (X, Y), (X, Y + b), (X + a, Y) as the platform's polygon
// regions fill them: row Y + k, for 0 <= k < b, covers [X, X + width(k))
// with width(k) = a - floor(k * a / b). The widths are kept for the legs
// last asked for: the triangles of a frame share theirs.
class RowWidths {
 public:
  // The widths for legs a and b (b > 0).
  const std::vector<std::int64_t>& For(std::int64_t a, std::int64_t b) {
    if (a != a_ || b != b_) {
      a_ = a;
      b_ = b;
      widths_.resize(static_cast<std::size_t>(b));
      for (std::int64_t k = 0; k < b; ++k) widths_[static_cast<std::size_t>(k)] = a - k * a / b;
    }
    return widths_;
  }

 private:
  std::int64_t a_ = -1, b_ = -1;
  std::vector<std::int64_t> widths_;
};

// Reveals a frame of right triangles row by row instead of through a region
// of their union: "Triangles" unites 50 per frame, and that union costs
// several full-frame copies to build. Each triangle stands where it stood
// in the frame before, only larger, so a row needs only the part of each
// triangle beyond its previous end; the rest shows the new picture already.
class RightTriangleRows {
 public:
  void Reveal(EffectContext& ctx, const Triangles& triangles, const Triangles& previous) {
    const bool grown = previous.size() == triangles.size();
    const int w = std::min(ctx.width, ctx.target.Width());
    const int h = std::min(ctx.height, ctx.target.Height());
    rows_.resize(static_cast<std::size_t>(std::max(h, 0)));
    for (auto& row : rows_) row.clear();
    for (std::size_t j = 0; j < triangles.size(); ++j) {
      const Triangle& t = triangles[j];
      const std::int64_t a = t.r.x - t.p.x, b = t.q.y - t.p.y;
      if (a <= 0 || b <= 0) continue;
      const std::vector<std::int64_t>& width = now_.For(a, b);
      std::int64_t a0 = 0, b0 = 0;  // the legs a frame earlier
      if (grown) {
        a0 = previous[j].r.x - previous[j].p.x;
        b0 = previous[j].q.y - previous[j].p.y;
      }
      const std::vector<std::int64_t>* width0 = a0 > 0 && b0 > 0 ? &before_.For(a0, b0) : nullptr;
      const std::int64_t k_end = std::min<std::int64_t>(b, std::int64_t{h} - t.p.y);
      for (std::int64_t k = std::max<std::int64_t>(0, -t.p.y); k < k_end; ++k) {
        const std::int64_t end = t.p.x + width[static_cast<std::size_t>(k)];
        const std::int64_t start =
            width0 && k < b0 ? t.p.x + (*width0)[static_cast<std::size_t>(k)] : t.p.x;
        const int left = static_cast<int>(std::max<std::int64_t>(start, 0));
        const int right = static_cast<int>(std::min<std::int64_t>(end, w));
        if (left < right) rows_[static_cast<std::size_t>(t.p.y + k)].push_back({left, right});
      }
    }
    auto by_start = [](const gfx::Span& l, const gfx::Span& r) { return l.x0 < r.x0; };
    for (int y = 0; y < h; ++y) {
      std::vector<gfx::Span>& spans = rows_[static_cast<std::size_t>(y)];
      // The grid yields its spans from left to right already.
      if (!std::is_sorted(spans.begin(), spans.end(), by_start))
        std::sort(spans.begin(), spans.end(), by_start);
      for (std::size_t j = 0; j < spans.size();) {
        gfx::Span run = spans[j];
        for (++j; j < spans.size() && spans[j].x0 <= run.x1; ++j)
          run.x1 = std::max(run.x1, spans[j].x1);
        ctx.target.CopySame(ctx.source, {run.x0, y, run.x1, y + 1});
      }
    }
  }

 private:
  RowWidths now_, before_;
  std::vector<std::vector<gfx::Span>> rows_;
};

}  // namespace

void PolygonEffect(EffectContext& ctx, int variant) {
  const int s = ctx.Steps();
  if (s <= 0 || s > kMaxSteps || variant < 1 || variant > static_cast<int>(kVariants.size()))
    return;
  const PolygonVariant& v = kVariants[static_cast<std::size_t>(variant - 1)];
  const Geometry g{ctx.width, ctx.height, s, ctx.width / 2, ctx.height / 2};
  Triangles triangles;
  triangles.reserve(50);
  Triangles before;
  RightTriangleRows rows;
  for (int i = 0; !ctx.StopRequested() && i <= s;) {
    std::swap(before, triangles);
    triangles.clear();
    v.build(g, i, triangles);
    if (v.right_triangles)
      rows.Reveal(ctx, triangles, before);
    else
      RevealRegion(ctx, UniteTriangles(triangles));
    ++i;
    ctx.SleepAndProcess();
  }
}

}  // namespace gs::transitions

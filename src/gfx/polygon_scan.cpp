#include "gfx/polygon_scan.h"

#include <algorithm>
#include <limits>

namespace gs::gfx::detail {

namespace {

std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {
  std::int64_t q = n / d;
  if (n % d != 0 && n < 0) --q;
  return q;
}

}  // namespace

PolygonScanner::PolygonScanner(std::span<const Point> points, FillMode mode) : mode_(mode) {
  int ymin = std::numeric_limits<int>::max(), ymax = std::numeric_limits<int>::min();
  if (points.size() >= 2) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      const Point& prev = points[i == 0 ? points.size() - 1 : i - 1];
      const Point& cur = points[i];
      if (prev.y == cur.y) continue;  // horizontal edges bound no span
      const bool down = prev.y < cur.y;
      const Point& t = down ? prev : cur;
      const Point& b = down ? cur : prev;
      const std::int64_t dx = static_cast<std::int64_t>(b.x) - t.x, dy = static_cast<std::int64_t>(b.y) - t.y;
      const std::int64_t whole = FloorDiv(dx, dy);
      edges_.push_back({t.x, dy, whole, dx - whole * dy, 0, 0, t.y, b.y, down ? 1 : -1});
      ymin = std::min(ymin, t.y);
      ymax = std::max(ymax, b.y);
    }
  }
  if (edges_.empty()) return;
  top_ = ymin;
  bottom_ = ymax;
  std::stable_sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.y_top < b.y_top; });
}

void PolygonScanner::Activate(Edge& e, int y) {
  // x = x_top + ceil(k * dx / dy) for the k-th row of the edge.
  const std::int64_t k = y - e.y_top;
  const std::int64_t n = k * (e.whole * e.dy + e.part);
  e.q = -FloorDiv(-n, e.dy);
  e.r = e.q * e.dy - n;
  active_.push_back(&e);
}

void PolygonScanner::RowSpans(std::vector<Span>& row) {
  xs_.clear();
  for (const Edge* e : active_) xs_.emplace_back(e->x_top + e->q, e->dir);
  // Few edges: insertion sort.
  for (std::size_t i = 1; i < xs_.size(); ++i)
    for (std::size_t j = i; j > 0 && xs_[j].first < xs_[j - 1].first; --j) std::swap(xs_[j], xs_[j - 1]);
  row.clear();
  if (xs_.size() == 2) {
    // The common case of a convex outline: one span, whatever the rule.
    if (xs_[1].first > xs_[0].first && (mode_ == FillMode::Alternate || xs_[0].second + xs_[1].second == 0))
      row.push_back({static_cast<int>(xs_[0].first), static_cast<int>(xs_[1].first)});
    return;
  }
  // A pixel x is inside when the edges at or left of it give an odd count
  // (alternate) or a non-zero winding number.
  int winding = 0;
  std::int64_t open_x = 0;
  bool open = false;
  for (std::size_t i = 0; i < xs_.size(); ++i) {
    winding += xs_[i].second;
    const bool inside = mode_ == FillMode::Winding ? winding != 0 : (i % 2) == 0;
    if (inside && !open) {
      open = true;
      open_x = xs_[i].first;
    } else if (!inside && open) {
      open = false;
      const std::int64_t x1 = xs_[i].first;
      if (x1 > open_x) {
        const Span s{static_cast<int>(open_x), static_cast<int>(x1)};
        if (!row.empty() && row.back().x1 >= s.x0) row.back().x1 = std::max(row.back().x1, s.x1);
        else row.push_back(s);
      }
    }
  }
}

}  // namespace gs::gfx::detail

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
  const std::int64_t q = -FloorDiv(-n, e.dy);
  e.x = e.x_top + q;
  e.r = q * e.dy - n;
  active_.push_back(&e);
}

std::size_t PolygonScanner::RowSpans() {
  // The active edges are kept in the order of their x: edges cross rarely, so
  // the insertion sort of one row is a single pass over data sorted by the
  // row before.
  const std::size_t n = active_.size();
  for (std::size_t i = 1; i < n; ++i)
    for (std::size_t j = i; j > 0 && active_[j]->x < active_[j - 1]->x; --j) std::swap(active_[j], active_[j - 1]);
  // At most one span per pair of edges; the buffer only ever grows.
  if (row_.size() < n / 2 + 1) row_.resize(n / 2 + 1);
  Span* const first = row_.data();
  Span* out = first;
  Span* last = nullptr;
  auto add = [&](std::int64_t x0, std::int64_t x1) {
    if (x1 <= x0) return;
    if (last && last->x1 >= x0) {
      last->x1 = std::max(last->x1, static_cast<int>(x1));
    } else {
      last = out++;
      *last = {static_cast<int>(x0), static_cast<int>(x1)};
    }
  };
  if (mode_ == FillMode::Alternate) {
    // Inside between an even-numbered edge and the next.
    for (std::size_t i = 0; i + 1 < n; i += 2) add(active_[i]->x, active_[i + 1]->x);
  } else {
    // Inside where the edges at or left of a pixel wind a non-zero number of
    // times.
    int winding = 0;
    std::int64_t open_x = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const int before = winding;
      winding += active_[i]->dir;
      if (before == 0 && winding != 0) open_x = active_[i]->x;
      else if (before != 0 && winding == 0) add(open_x, active_[i]->x);
    }
  }
  return static_cast<std::size_t>(out - first);
}

}  // namespace gs::gfx::detail

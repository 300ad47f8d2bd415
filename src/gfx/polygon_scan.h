#pragma once
// Row-by-row scan conversion of polygons with the platform's rule: a pixel
// (x, y) is inside when the point (x, y) is, counting left and top edges in
// and right and bottom edges out. Shared by polygon regions and by direct
// polygon fills, which skip building a region.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "gfx/region.h"

namespace gs::gfx::detail {

class PolygonScanner {
 public:
  PolygonScanner(std::span<const Point> points, FillMode mode);

  int Top() const { return top_; }
  int Bottom() const { return bottom_; }

  // Calls fn(y, spans) for every row of [from, to) that the polygon reaches,
  // top to bottom; spans are sorted, disjoint and may be empty.
  template <typename Fn>
  void Scan(int from, int to, Fn&& fn);

 private:
  struct Edge {
    std::int64_t x_top, dy;
    std::int64_t whole, part;  // dx = whole * dy + part, 0 <= part < dy
    std::int64_t x, r;         // x at this row = x_top + q, where k * dx = q * dy - r
    int y_top, y_bottom, dir;
  };
  void Activate(Edge& e, int y);
  // Writes the row's spans to the front of row_ and returns their number.
  std::size_t RowSpans();

  FillMode mode_;
  std::vector<Edge> edges_;  // sorted by y_top
  std::vector<Edge*> active_;  // sorted by x
  std::vector<Span> row_;
  int top_ = 0, bottom_ = 0;
};

template <typename Fn>
void PolygonScanner::Scan(int from, int to, Fn&& fn) {
  const int y0 = from > top_ ? from : top_, y1 = to < bottom_ ? to : bottom_;
  active_.clear();
  std::size_t next = 0;
  int first_end = y0;  // the first row at which an active edge ends
  for (int y = y0; y < y1; ++y) {
    bool changed = false;
    for (; next < edges_.size() && edges_[next].y_top <= y; ++next)
      if (edges_[next].y_bottom > y) {
        Activate(edges_[next], y);
        changed = true;
      }
    if (y >= first_end) {
      std::erase_if(active_, [y](const Edge* e) { return e->y_bottom <= y; });
      changed = true;
    }
    if (changed) {
      first_end = y1;
      for (const Edge* e : active_) first_end = e->y_bottom < first_end ? e->y_bottom : first_end;
    }
    const std::size_t count = RowSpans();
    fn(y, std::span<const Span>(row_.data(), count));
    for (Edge* e : active_) {
      // Step to the next row without dividing; the carry is a data-dependent
      // coin toss on most slopes, so it stays out of the branches.
      const std::int64_t d = e->part - e->r;
      const std::int64_t carry = d > 0;
      e->x += e->whole + carry;
      e->r = carry * e->dy - d;
    }
  }
}

}  // namespace gs::gfx::detail

/*
 * Builds, combines and queries pixel sets stored as bands of rows, where the rows of a band share
 * one sorted list of spans and all lists lie end to end in a single array. Shapes and combinations
 * are produced from top to bottom and pass through one builder, which merges equal neighbours. The
 * queries rely on that order to search by halves or to look only at the first and last entries.
 */
#include "gfx/region.h"

#include "gfx/polygon_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace gs::gfx {

namespace {

// Every operation relies on the invariants of its inputs, so a broken region
// shows up far from where it was made. Sanitizer builds stop where it is.
#ifdef GS_CHECK_INVARIANTS
void CheckInvariants(const Region& r, const char* operation) {
  if (r.Valid()) return;
  std::fprintf(stderr, "gs::gfx::Region: %s broke the band invariants\n", operation);
  std::abort();
}
#else
void CheckInvariants(const Region&, const char*) {}
#endif

}  // namespace

// Appends bands from top to bottom, merging a band into the one above it
// when they touch and have the same spans, so the result is canonical.
class RegionBuilder {
 public:
  // Callers must add bands in downward order, since only the last band is compared. Rows 5..6 and
  // 6..7 that both hold {2, 9} become one band 5..7. A row without spans stores nothing and so
  // leaves a gap.
  void AddBand(int top, int bottom, std::span<const Span> spans) {
    if (spans.empty() || bottom <= top) return;
    auto& bands = region_.bands_;
    auto& all = region_.spans_;
    if (!bands.empty()) {
      auto& last = bands.back();
      if (last.bottom == top && last.count == spans.size() &&
          std::equal(spans.begin(), spans.end(), all.begin() + last.first)) {
        last.bottom = bottom;
        return;
      }
    }
    bands.push_back({top, bottom, static_cast<unsigned>(all.size()), static_cast<unsigned>(spans.size())});
    all.insert(all.end(), spans.begin(), spans.end());
  }
  // Moves the region out, so the builder is spent afterwards.
  Region Take(const char* operation) {
    CheckInvariants(region_, operation);
    return std::move(region_);
  }

 private:
  Region region_;
};

namespace {

// Keeps the spans of `a` op `b`; both lists are sorted and disjoint.
void CombineSpans(std::span<const Span> a, std::span<const Span> b, CombineMode mode,
                  std::vector<Span>& out) {
  out.clear();
  auto keep = [mode](bool in_a, bool in_b) {
    switch (mode) {
      case CombineMode::And: return in_a && in_b;
      case CombineMode::Or: return in_a || in_b;
      case CombineMode::Xor: return in_a != in_b;
      case CombineMode::Diff: return in_a && !in_b;
    }
    return false;
  };
  // These count span ends, not spans: an even index is an x0, an odd one an x1. With a = {0, 10},
  // b = {4, 6} and Diff, the sweep opens at 0, closes at 4, reopens at 6 and closes at 10, giving
  // {0, 4} and {6, 10}.
  std::size_t ia = 0, ib = 0;
  bool in_a = false, in_b = false;
  int open_at = 0;
  bool open = false;
  constexpr int kEnd = std::numeric_limits<int>::max();
  while (true) {
    int xa = ia < a.size() * 2 ? (ia % 2 ? a[ia / 2].x1 : a[ia / 2].x0) : kEnd;
    int xb = ib < b.size() * 2 ? (ib % 2 ? b[ib / 2].x1 : b[ib / 2].x0) : kEnd;
    int x = std::min(xa, xb);
    if (x == kEnd) break;
    // Both lists are advanced past x before keep is asked. For Or of {0, 5} and {5, 9}, the state
    // at 5 therefore stays inside and one span {0, 9} results.
    if (xa == x) { in_a = !in_a; ++ia; }
    if (xb == x) { in_b = !in_b; ++ib; }
    bool now = keep(in_a, in_b);
    if (now && !open) {
      open = true;
      open_at = x;
    } else if (!now && open) {
      open = false;
      // Touching spans within one input close and reopen at the same x; they are joined here
      // because stored spans must have a gap between them.
      if (!out.empty() && out.back().x1 == open_at) out.back().x1 = x;
      else out.push_back({open_at, x});
    }
  }
}

}  // namespace

Region Region::FromRect(const Rect& r) {
  Rect n = r.Normalized();
  RegionBuilder b;
  Span s{n.left, n.right};
  // AddBand rejects a band without height but does not look at span widths, so a rectangle of zero
  // width is stopped here.
  if (n.left != n.right) b.AddBand(n.top, n.bottom, {&s, 1});
  return b.Take("FromRect");
}

Region Region::Polygon(std::span<const Point> points, FillMode mode) {
  detail::PolygonScanner scanner(points, mode);
  RegionBuilder builder;
  scanner.Scan(scanner.Top(), scanner.Bottom(),
               [&](int y, std::span<const Span> row) { builder.AddBand(y, y + 1, row); });
  return builder.Take("Polygon");
}

Region Region::RoundRect(const Rect& box, int ellipse_width, int ellipse_height) {
  Rect n = box.Normalized();
  // The platform builds these one pixel short on the right and at the bottom.
  int left = n.left, top = n.top, right = n.right - 1, bottom = n.bottom - 1;
  const int ew = std::min(right - left, std::abs(ellipse_width));
  const int eh = std::min(bottom - top, std::abs(ellipse_height));
  if (ew < 2 || eh < 2) {
    // A box one pixel wide or high has nothing left after the shortening above.
    if (left == right || top == bottom) return {};
    return FromRect({left, top, right, bottom});
  }
  // Rows of the corner ellipse from its middle row down, traced with an
  // integer midpoint walk; the upper half mirrors the lower one.
  std::vector<Span> rows(static_cast<std::size_t>(eh), Span{left, right});
  // The walk starts at the outer end of the middle row. err measures how far the point is off the
  // curve, and dx and dy are what a step inwards or down adds to it. 64 bits are needed: with a
  // and b at 1000, dx already starts near -4,000,000,000.
  const std::int64_t a = ew - 1, b = eh - 1;
  const std::int64_t asq = 8 * a * a, bsq = 8 * b * b;
  std::int64_t dx = 4 * b * b * (1 - a);
  std::int64_t dy = 4 * a * a * (1 + (b % 2));
  std::int64_t err = dx + dy + a * a * (b % 2);
  int x = 0, y = eh / 2;
  while (x <= ew / 2) {
    const std::int64_t e2 = 2 * err;
    if (e2 >= dx) {
      ++x;
      err += dx += bsq;
    }
    if (e2 <= dy) {
      ++y;
      err += dy += asq;
      // The middle row is never written and keeps its full width. With ew = eh = 4 the walk sets
      // only row 3, one pixel in on each side, and the mirroring below gives row 0 the same inset.
      if (y < eh) rows[static_cast<std::size_t>(y)] = {left + x, right - x};
    }
  }
  // A corner two pixels wide ends the walk before it reaches the last rows;
  // they continue the last row it drew.
  for (int r = y + 1; r < eh; ++r) rows[static_cast<std::size_t>(r)] = rows[static_cast<std::size_t>(r - 1)];
  for (int i = 0; i < eh / 2; ++i) rows[static_cast<std::size_t>(i)] = rows[static_cast<std::size_t>(b - i)];

  RegionBuilder builder;
  for (int i = 0; i < eh; ++i) {
    const Span& s = rows[static_cast<std::size_t>(i)];
    // Upper rows are placed from the top edge, lower ones from the bottom edge. With top 0, bottom
    // 9 and eh 4, rows 0 and 1 land at 0 and 1, and row 3 at 8. Row 2 ends at 8 and is then
    // stretched up to start at 2, so row_bottom must be taken before row_top moves.
    int row_top = i < eh / 2 ? top + i : bottom - eh + i;
    const int row_bottom = row_top + 1;
    if (i == eh / 2) row_top = top + eh / 2;  // the middle row spans the straight sides
    if (s.x1 > s.x0) builder.AddBand(row_top, row_bottom, {&s, 1});
  }
  return builder.Take("RoundRect");
}

Region Region::Ellipse(const Rect& box) {
  // RoundRect cuts these sizes to the shortened box, so the corners meet and no straight sides
  // remain.
  return RoundRect(box, box.right - box.left, box.bottom - box.top);
}

Region Region::Combine(const Region& a, const Region& b, CombineMode mode) {
  RegionBuilder builder;
  std::vector<Span> out;
  std::size_t ia = 0, ib = 0;
  const std::span<const Span> none;
  // Sweep down through every band edge of both regions.
  int y = std::numeric_limits<int>::min();
  // Bands are sorted, so the first one in each region with an edge below `from` gives that
  // region's nearest edge.
  auto next_edge = [&](int from) {
    int e = std::numeric_limits<int>::max();
    for (std::size_t i = ia; i < a.bands_.size(); ++i) {
      if (a.bands_[i].top > from) { e = std::min(e, a.bands_[i].top); break; }
      if (a.bands_[i].bottom > from) { e = std::min(e, a.bands_[i].bottom); break; }
    }
    for (std::size_t i = ib; i < b.bands_.size(); ++i) {
      if (b.bands_[i].top > from) { e = std::min(e, b.bands_[i].top); break; }
      if (b.bands_[i].bottom > from) { e = std::min(e, b.bands_[i].bottom); break; }
    }
    return e;
  };
  if (!a.bands_.empty()) y = a.bands_.front().top;
  if (!b.bands_.empty()) y = a.bands_.empty() ? b.bands_.front().top : std::min(y, b.bands_.front().top);
  if (a.bands_.empty() && b.bands_.empty()) return {};
  // Between two neighbouring edges neither region changes, so one span merge serves the whole
  // strip. Bands 0..10 and 5..15 give the strips 0..5, 5..10 and 10..15. next_edge returns an edge
  // below y while a band is left, so y always advances.
  while (true) {
    while (ia < a.bands_.size() && a.bands_[ia].bottom <= y) ++ia;
    while (ib < b.bands_.size() && b.bands_[ib].bottom <= y) ++ib;
    if (ia == a.bands_.size() && ib == b.bands_.size()) break;
    const int y_next = next_edge(y);
    auto spans_of = [&](const Region& r, std::size_t i) -> std::span<const Span> {
      // A band that starts further down contributes nothing to this strip yet.
      if (i >= r.bands_.size() || r.bands_[i].top > y) return none;
      return {r.spans_.data() + r.bands_[i].first, r.bands_[i].count};
    };
    CombineSpans(spans_of(a, ia), spans_of(b, ib), mode, out);
    builder.AddBand(y, y_next, out);
    y = y_next;
  }
  return builder.Take("Combine");
}

Rect Region::Bounds() const {
  if (bands_.empty()) return {};
  int l = std::numeric_limits<int>::max(), r = std::numeric_limits<int>::min();
  for (const BandRec& b : bands_) {
    // Spans are sorted, so a band's first and last ones hold its extremes.
    l = std::min(l, spans_[b.first].x0);
    r = std::max(r, spans_[b.first + b.count - 1].x1);
  }
  return {l, bands_.front().top, r, bands_.back().bottom};
}

std::span<const Span> Region::RowSpans(int y) const {
  // Finds the first band ending below y, which may also start below it: with bands 0..5 and 8..10,
  // y = 5 finds the second and returns nothing. The result points into spans_, so it must not
  // outlive the region or a change to its spans.
  auto it = std::upper_bound(bands_.begin(), bands_.end(), y,
                             [](int v, const BandRec& b) { return v < b.bottom; });
  if (it == bands_.end() || it->top > y) return {};
  return {spans_.data() + it->first, it->count};
}

bool Region::Contains(int x, int y) const {
  auto spans = RowSpans(y);
  auto it = std::upper_bound(spans.begin(), spans.end(), x,
                             [](int v, const Span& s) { return v < s.x1; });
  return it != spans.end() && it->x0 <= x;
}

// Shifting everything equally keeps order, gaps and differences between bands, so no rebuild is
// needed.
void Region::Offset(int dx, int dy) {
  for (BandRec& b : bands_) {
    b.top += dy;
    b.bottom += dy;
  }
  for (Span& s : spans_) {
    s.x0 += dx;
    s.x1 += dx;
  }
  CheckInvariants(*this, "Offset");
}

// The index is not checked, and the spans returned are a view into this region.
Region::Band Region::BandAt(int i) const {
  const BandRec& b = bands_[static_cast<std::size_t>(i)];
  return {b.top, b.bottom, {spans_.data() + b.first, b.count}};
}

std::vector<Rect> Region::Rects() const {
  std::vector<Rect> out;
  // Rectangles come out top to bottom, then left to right. A column that runs through two bands
  // gives two rectangles.
  for (const BandRec& b : bands_)
    for (unsigned i = 0; i < b.count; ++i)
      out.push_back({spans_[b.first + i].x0, b.top, spans_[b.first + i].x1, b.bottom});
  return out;
}

bool Region::Valid() const {
  for (std::size_t i = 0; i < bands_.size(); ++i) {
    const BandRec& b = bands_[i];
    if (b.bottom <= b.top || b.count == 0 || b.first + b.count > spans_.size()) return false;
    if (i > 0) {
      const BandRec& p = bands_[i - 1];
      if (p.bottom > b.top) return false;
      // Bands may touch only if their spans differ; equal ones should have been merged.
      if (p.bottom == b.top && p.count == b.count &&
          std::equal(spans_.begin() + p.first, spans_.begin() + p.first + p.count,
                     spans_.begin() + b.first))
        return false;
    }
    for (unsigned k = 0; k < b.count; ++k) {
      const Span& s = spans_[b.first + k];
      if (s.x1 <= s.x0) return false;
      // Touching spans fail as well as overlapping ones, as they would be one span written in two
      // pieces.
      if (k > 0 && spans_[b.first + k - 1].x1 >= s.x0) return false;
    }
  }
  return true;
}

}  // namespace gs::gfx

#include "gfx/canvas.h"

#include "gfx/polygon_scan.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace gs::gfx {

namespace {

// Calls fn(y, x0, x1) for every run of pixels of `r` (already inside the
// bitmap) that the clip lets through, row by row from the top.
template <typename Fn>
void ForEachRun(const std::optional<Region>& clip, const Rect& r, Fn&& fn) {
  if (r.Empty()) return;
  if (!clip) {
    for (int y = r.top; y < r.bottom; ++y) fn(y, r.left, r.right);
    return;
  }
  for (int i = 0; i < clip->BandCount(); ++i) {
    const Region::Band band = clip->BandAt(i);
    if (band.bottom <= r.top) continue;
    if (band.top >= r.bottom) break;
    const int y0 = std::max(band.top, r.top), y1 = std::min(band.bottom, r.bottom);
    for (const Span& s : band.spans) {
      const int x0 = std::max(s.x0, r.left), x1 = std::min(s.x1, r.right);
      if (x0 >= x1) continue;
      for (int y = y0; y < y1; ++y) fn(y, x0, x1);
    }
  }
}

}  // namespace

void Canvas::Touch(const Rect& r) {
  if (!damage_ || r.Empty()) return;
  if (damage_->Empty()) *damage_ = r;
  else
    *damage_ = {std::min(damage_->left, r.left), std::min(damage_->top, r.top),
                std::max(damage_->right, r.right), std::max(damage_->bottom, r.bottom)};
}

void Canvas::FillRect(const Rect& r, Pixel colour) {
  const Rect d = r.Intersect(target_->Bounds());
  ForEachRun(clip_, d, [&](int y, int x0, int x1) {
    std::fill(target_->Row(y) + x0, target_->Row(y) + x1, colour);
  });
  Touch(d);
}

// Fills the runs of one row, each cut to the bitmap and the clip.
void Canvas::FillRow(int y, std::span<const Span> spans, Pixel colour, Rect& bounds) {
  if (y < 0 || y >= target_->Height()) return;
  const int w = target_->Width();
  Pixel* row = target_->Row(y);
  // Spans are sorted, so the row's extent is known from the filled ones' ends.
  int left = w, right = 0;
  auto fill = [&](int x0, int x1) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w);
    if (x0 >= x1) return;
    std::fill(row + x0, row + x1, colour);
    left = std::min(left, x0);
    right = x1;
  };
  auto grow = [&] {
    if (left >= right) return;
    if (bounds.Empty()) bounds = {left, y, right, y + 1};
    else bounds = {std::min(bounds.left, left), std::min(bounds.top, y), std::max(bounds.right, right), y + 1};
  };
  if (!clip_) {
    for (const Span& s : spans) fill(s.x0, s.x1);
    grow();
    return;
  }
  const auto clip = clip_->RowSpans(y);
  std::size_t i = 0, j = 0;
  while (i < spans.size() && j < clip.size()) {
    fill(std::max(spans[i].x0, clip[j].x0), std::min(spans[i].x1, clip[j].x1));
    if (spans[i].x1 < clip[j].x1) ++i;
    else ++j;
  }
  grow();
}

void Canvas::FillRegion(const Region& region, Pixel colour) {
  Rect bounds;
  for (int i = 0; i < region.BandCount(); ++i) {
    const Region::Band band = region.BandAt(i);
    const int y0 = std::max(band.top, 0), y1 = std::min(band.bottom, target_->Height());
    for (int y = y0; y < y1; ++y) FillRow(y, band.spans, colour, bounds);
  }
  Touch(bounds);
}

void Canvas::FillPolygon(std::span<const Point> points, Pixel colour, FillMode mode) {
  // Straight from the scan lines: no region is built.
  detail::PolygonScanner scanner(points, mode);
  Rect bounds;
  const int height = target_->Height();
  if (clip_) {
    // Rows the clip leaves out are not even scanned.
    const Rect clip_bounds = clip_->Bounds();
    scanner.Scan(std::max(0, clip_bounds.top), std::min(height, clip_bounds.bottom),
                 [&](int y, std::span<const Span> row) { FillRow(y, row, colour, bounds); });
  } else {
    // The unclipped case, with the row fill in line: gradients lay hundreds of
    // polygons over the whole bitmap.
    const int w = target_->Width();
    int left = w, right = 0, top = height, bottom = 0;
    scanner.Scan(0, height, [&](int y, std::span<const Span> row) {
      Pixel* const line = target_->Row(y);
      for (const Span& sp : row) {
        const int x0 = std::max(sp.x0, 0), x1 = std::min(sp.x1, w);
        if (x0 >= x1) continue;
        std::fill(line + x0, line + x1, colour);
        left = std::min(left, x0);
        right = std::max(right, x1);
        top = std::min(top, y);
        bottom = y + 1;
      }
    });
    if (left < right) bounds = {left, top, right, bottom};
  }
  Touch(bounds);
}

void Canvas::FillEllipse(const Rect& box, Pixel colour) { FillRegion(Region::Ellipse(box), colour); }

void Canvas::Copy(int dest_x, int dest_y, const Bitmap& source, const Rect& src_rect) {
  // Clip the source to its bitmap, then the destination to ours, moving the
  // other rectangle along.
  Rect s = src_rect.Intersect(source.Bounds());
  if (s.Empty()) return;
  Rect d = s.Offset(dest_x - src_rect.left, dest_y - src_rect.top);
  const Rect dc = d.Intersect(target_->Bounds());
  if (dc.Empty()) return;
  const int sx = s.left + (dc.left - d.left), sy = s.top + (dc.top - d.top);
  const int ox = sx - dc.left, oy = sy - dc.top;
  const bool same = &source == target_;
  auto run = [&](int y, int x0, int x1) {
    std::memmove(target_->Row(y) + x0, source.Row(y + oy) + x0 + ox,
                 static_cast<std::size_t>(x1 - x0) * sizeof(Pixel));
  };
  if (same && oy < 0 && !clip_) {
    // Copying downwards within one bitmap: go bottom-up so no source row is
    // overwritten before it is read.
    for (int y = dc.bottom - 1; y >= dc.top; --y) run(y, dc.left, dc.right);
  } else if (same && oy < 0) {
    Bitmap copy = source;
    Canvas self(*target_);
    self.clip_ = clip_;
    self.Copy(dest_x, dest_y, copy, src_rect);
    Touch(dc);
    return;
  } else {
    ForEachRun(clip_, dc, run);
  }
  Touch(dc);
}

void Canvas::StretchCopy(const Rect& dest, const Bitmap& source, const Rect& src) {
  const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  const int sw = src.right - src.left, sh = src.bottom - src.top;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
  const bool mirror_x = (dw < 0) != (sw < 0), mirror_y = (dh < 0) != (sh < 0);
  const Rect D = dest.Normalized(), S = src.Normalized();
  if (!mirror_x && !mirror_y && D.Width() == S.Width() && D.Height() == S.Height()) {
    Copy(D.left, D.top, source, S);
    return;
  }
  if (&source == target_) {
    Bitmap copy = source;
    StretchCopy(dest, copy, src);
    return;
  }
  const Rect dc = D.Intersect(target_->Bounds());
  if (dc.Empty()) return;
  const std::int64_t w = D.Width(), h = D.Height(), swn = S.Width(), shn = S.Height();
  // Each destination pixel takes the source pixel under its centre.
  auto map = [](int i, std::int64_t dn, std::int64_t sn, int s0, bool mirror) {
    const int k = static_cast<int>((2 * static_cast<std::int64_t>(i) + 1) * sn / (2 * dn));
    return mirror ? s0 + static_cast<int>(sn) - 1 - k : s0 + k;
  };
  std::vector<int> cols(static_cast<std::size_t>(dc.Width()));
  for (int x = dc.left; x < dc.right; ++x)
    cols[static_cast<std::size_t>(x - dc.left)] = map(x - D.left, w, swn, S.left, mirror_x);
  const int src_w = source.Width(), src_h = source.Height();
  ForEachRun(clip_, dc, [&](int y, int x0, int x1) {
    const int sy = map(y - D.top, h, shn, S.top, mirror_y);
    if (sy < 0 || sy >= src_h) return;
    const Pixel* in = source.Row(sy);
    Pixel* out = target_->Row(y);
    const int* col = cols.data() - dc.left;
    for (int x = x0; x < x1; ++x) {
      const int sx = col[x];
      if (sx >= 0 && sx < src_w) out[x] = in[sx];
    }
  });
  Touch(dc);
}

}  // namespace gs::gfx

#pragma once
// Drawing onto a bitmap, the stand-in for a device context: fills and block
// copies, all clipped to the bitmap and to an optional clip region. Copies
// clip once and then move whole runs of pixels.
#include <optional>
#include <span>

#include "gfx/bitmap.h"
#include "gfx/region.h"

namespace gs::gfx {

class Canvas {
 public:
  explicit Canvas(Bitmap& target) : target_(&target) {}

  Bitmap& Target() const { return *target_; }
  int Width() const { return target_->Width(); }
  int Height() const { return target_->Height(); }

  // Later drawing changes only pixels inside the region (and the bitmap).
  void SetClip(const Region& clip) { clip_ = clip; }
  void SetClip(Region&& clip) { clip_ = std::move(clip); }
  void ClearClip() { clip_.reset(); }
  const std::optional<Region>& Clip() const { return clip_; }

  // When set, every drawing call grows *damage by the bounds of the pixels
  // it may have changed, so a front-end presents only those.
  void TrackDamage(Rect* damage) { damage_ = damage; }

  void FillRect(const Rect& r, Pixel colour);
  void FillRegion(const Region& region, Pixel colour);
  // Shapes filled with no outline: the same pixels as the region of the shape.
  void FillPolygon(std::span<const Point> points, Pixel colour, FillMode mode = FillMode::Alternate);
  void FillEllipse(const Rect& box, Pixel colour);

  // Block copy of src_rect of `source` to the same-size rectangle at
  // (dest_x, dest_y), clipped to both bitmaps. The source may be the target.
  void Copy(int dest_x, int dest_y, const Bitmap& source, const Rect& src_rect);
  // Copy to the same place: the common "uncover the new picture" step.
  void CopySame(const Bitmap& source, const Rect& r) { Copy(r.left, r.top, source, r); }
  // Scaled copy, nearest neighbour, of src to dest. A rectangle with
  // right < left (bottom < top) covers [right, left) and mirrors the picture
  // in that direction; a rectangle of zero width or height draws nothing.
  // The whole source rectangle maps onto the whole destination even where it
  // reaches outside the source bitmap (those pixels are left untouched).
  void StretchCopy(const Rect& dest, const Bitmap& source, const Rect& src);

  // Counts r as changed, for drawing done on Target() itself.
  void Touch(const Rect& r);

 private:
  Bitmap* target_;
  std::optional<Region> clip_;
  Rect* damage_ = nullptr;

  void FillRow(int y, std::span<const Span> spans, Pixel colour, Rect& bounds);
};

}  // namespace gs::gfx

/*
 * Copies parts of the new picture at unchanged coordinates, either through a clip region or as
 * strips around a rectangle already shown.
 */
#include "transitions/regions.h"

#include <array>
#include <utility>

namespace gs::transitions {

gfx::Region TriangleRegion(int x1, int y1, int x2, int y2, int x3, int y3) {
  const std::array<gfx::Point, 4> points = {{{x1, y1}, {x2, y2}, {x3, y3}, {x1, y1}}};
  return gfx::Region::Polygon(points, gfx::FillMode::Winding);
}

void AddRegion(gfx::Region& region, gfx::Region&& added) {
  region |= added;
  added = gfx::Region();
}

void RevealRectExcept(EffectContext& ctx, const gfx::Rect& r, const gfx::Rect& shown) {
  const gfx::Rect common = r.Intersect(shown);
  if (common.Empty()) {
    ctx.target.CopySame(ctx.source, r);
    return;
  }
  // The top and bottom strips span all of `r`, the side strips only the overlap's height, so no
  // pixel is copied twice. With `r` 0,0,10,10 and `shown` 4,0,14,10, only the left strip, 0 to 4,
  // has area.
  ctx.target.CopySame(ctx.source, {r.left, r.top, r.right, common.top});
  ctx.target.CopySame(ctx.source, {r.left, common.bottom, r.right, r.bottom});
  ctx.target.CopySame(ctx.source, {r.left, common.top, common.left, common.bottom});
  ctx.target.CopySame(ctx.source, {common.right, common.top, r.right, common.bottom});
}

void RevealRegion(EffectContext& ctx, gfx::Region&& region) {
  // Taken before the move below gives the region away.
  const gfx::Rect box = region.Bounds().Intersect(ctx.target.Target().Bounds());
  if (box.Empty()) return;
  ctx.target.SetClip(std::move(region));
  ctx.target.CopySame(ctx.source, box);
  ctx.target.ClearClip();
}

}  // namespace gs::transitions

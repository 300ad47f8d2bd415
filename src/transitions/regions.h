#pragma once
// Helpers of the effects that uncover the new picture piece by piece:
// triangle regions, and copies through a region or around a rectangle.
#include "gfx/region.h"
#include "transitions/effect.h"

namespace gs::transitions {

// The triangle p1, p2, p3 as a closed polygon with the winding fill rule.
gfx::Region TriangleRegion(int x1, int y1, int x2, int y2, int x3, int y3);

// Unites `added` into `region` in place; `added` is used up.
void AddRegion(gfx::Region& region, gfx::Region&& added);

// Copies the rectangle `r` of the new picture to the same place, leaving out
// its part inside `shown`, which shows the new picture already (up to four
// rectangles around it).
void RevealRectExcept(EffectContext& ctx, const gfx::Rect& r, const gfx::Rect& shown);

// Copies the new picture onto the control only where `region` lies: the copy
// is limited to the region's bounding box inside the picture, and the
// canvas is left without a clip afterwards.
void RevealRegion(EffectContext& ctx, gfx::Region&& region);

}  // namespace gs::transitions

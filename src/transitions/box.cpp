// Box effects (69, 70): a centred box that keeps the picture's aspect ratio
// grows to the edges ("Box Out"), or a frame of the same shape runs from the
// edges to the centre ("Box In").
#include <algorithm>
#include <climits>

#include "gfx/geometry.h"
#include "transitions/effect.h"
#include "transitions/movers.h"
#include "transitions/regions.h"

namespace gs::transitions {

namespace {

struct BoxGeometry {
  int hw;        // centre column
  int hh;        // centre row
  int s;         // growth per step
  double ratio;  // vertical over horizontal half-size

  int Dy(int e) const { return gfx::Nearest(e * ratio); }
};

BoxGeometry MakeGeometry(const EffectContext& ctx) {
  // A step count above the width would make the box stand still; one pixel
  // per step keeps such a call finite.
  return {ctx.width / 2, ctx.height / 2, std::max(1, ctx.width / ctx.Steps()),
          static_cast<double>(ctx.height) / ctx.width};
}

bool Playable(const EffectContext& ctx) {
  return ctx.Steps() > 0 && ctx.Steps() <= kMaxSteps && ctx.width > 0;
}

}  // namespace

void BoxOutEffect(EffectContext& ctx) {
  if (!Playable(ctx)) return;
  const BoxGeometry g = MakeGeometry(ctx);
  // Each box holds the one before, which shows the new picture already.
  gfx::Rect before;
  for (int e = g.s; e < g.hw + g.s && !ctx.StopRequested(); e += g.s) {
    const int dy = g.Dy(e);
    const gfx::Rect box{g.hw - e, g.hh - dy, g.hw + e, g.hh + dy};
    RevealRectExcept(ctx, box, before);
    before = box;
    ctx.SleepAndProcess();
  }
}

void BoxInEffect(EffectContext& ctx) {
  if (!Playable(ctx)) return;
  const BoxGeometry g = MakeGeometry(ctx);
  const int s = g.s;
  // The frame before reached further in at the top and bottom (its strips
  // are s + 1 rows thick and span its whole width): rows above `first` and
  // from `last` on show the new picture already.
  int first = INT_MIN, last = INT_MAX;
  for (int e = g.hw + s; e >= s && !ctx.StopRequested(); e -= s) {
    const int dy = g.Dy(e);
    const int l = g.hw - e, r = g.hw + e, t = g.hh - dy, b = g.hh + dy;
    const int top = std::max(t, first), bottom = std::min(b, last);
    auto strip = [&](int x0, int y0, int x1, int y1) {
      ctx.target.CopySame(ctx.source, {x0, std::max(y0, top), x1, std::min(y1, bottom)});
    };
    // The top and bottom strips are one row thicker than the sides are wide.
    strip(l, t, l + s, b);
    strip(r - s, t, r, b);
    strip(l + s, t, r - s + 1, t + s + 1);
    strip(l + s, b - s - 1, r - s + 1, b);
    first = t + s + 1;
    last = b - s - 1;
    ctx.SleepAndProcess();
  }
}

}  // namespace gs::transitions

// Box effects (69, 70): a centred box that keeps the picture's aspect ratio
// grows to the edges ("Box Out"), or a frame of the same shape runs from the
// edges to the centre ("Box In").
#include <algorithm>

#include "gfx/geometry.h"
#include "transitions/effect.h"
#include "transitions/movers.h"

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
  for (int e = g.s; e < g.hw + g.s && !ctx.StopRequested(); e += g.s) {
    const int dy = g.Dy(e);
    ctx.target.CopySame(ctx.source, {g.hw - e, g.hh - dy, g.hw + e, g.hh + dy});
    ctx.SleepAndProcess();
  }
}

void BoxInEffect(EffectContext& ctx) {
  if (!Playable(ctx)) return;
  const BoxGeometry g = MakeGeometry(ctx);
  const int s = g.s;
  for (int e = g.hw + s; e >= s && !ctx.StopRequested(); e -= s) {
    const int dy = g.Dy(e);
    const int l = g.hw - e, r = g.hw + e, t = g.hh - dy, b = g.hh + dy;
    // The top and bottom strips are one row thicker than the sides are wide.
    ctx.target.CopySame(ctx.source, {l, t, l + s, b});
    ctx.target.CopySame(ctx.source, {r - s, t, r, b});
    ctx.target.CopySame(ctx.source, {l + s, t, r - s + 1, t + s + 1});
    ctx.target.CopySame(ctx.source, {l + s, b - s - 1, r - s + 1, b});
    ctx.SleepAndProcess();
  }
}

}  // namespace gs::transitions

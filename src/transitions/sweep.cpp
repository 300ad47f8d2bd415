// Sweep effects (101..108): a block an eighth of the picture in size runs
// along a rectangular spiral and uncovers the new picture under it, inward
// from the top-left corner (101) or outward from the centre (all others).
#include <array>
#include <cmath>

#include "gfx/geometry.h"
#include "transitions/effect.h"
#include "transitions/movers.h"
#include "transitions/regions.h"

namespace gs::transitions {

namespace {

struct SweepVariant {
  bool inward;  // starts at the border and closes in
};

constexpr std::array<SweepVariant, 8> kVariants = {{
    {true},   // 101 "Sweep From Inside Out"
    {false},  // 102 "Sweep From Outside In"
    {false},
    {false},
    {false},
    {false},
    {false},
    {false},  // 103..108 play 102
}};

struct Spiral {
  int x, y, dx, dy;
  int min_x, max_x, min_y, max_y;
};

}  // namespace

void SweepEffect(EffectContext& ctx, int variant) {
  const int s = ctx.Steps();
  if (s <= 0 || s > kMaxSteps || variant < 1 || variant > static_cast<int>(kVariants.size()))
    return;
  const bool inward = kVariants[static_cast<std::size_t>(variant - 1)].inward;
  const int w = ctx.width, h = ctx.height;
  const int bw = static_cast<int>(std::ceil(w / 8.0));
  const int bh = static_cast<int>(std::ceil(h / 8.0));
  // The speed comes from the height alone and serves both directions.
  const int v = static_cast<int>(std::ceil(h / (s / 4.0)));
  // Each turn moves the bound just left by one block: inward, or outward
  // for the spiral that grows from the centre.
  const int grow = inward ? -1 : 1;

  Spiral p{};
  if (inward) {
    p = {0, 0, v, 0, -1, w - bw + 1, -1, h - bh + 1};
  } else {
    const int hw = w / 2, hh = h / 2;
    p = {hw - bw, hh - bh, v, 0, hw - bw, hw, hh - bh, hh};
  }

  bool done = false;
  gfx::Rect previous;
  for (int n = 0; !ctx.StopRequested() && !done && n <= 4 * s; ++n) {
    const gfx::Rect block{p.x, p.y, p.x + bw, p.y + bh};
    // Consecutive blocks mostly overlap; the shared part is uncovered already.
    RevealRectExcept(ctx, block, previous);
    previous = block;
    ctx.SleepAndProcess();
    p.x += p.dx;
    p.y += p.dy;
    if (p.dx > 0 && p.x >= p.max_x) {
      p.min_y -= grow * bh;
      p.x = p.max_x;
      p.dy = p.dx;
      p.dx = 0;
    } else if (p.dy > 0 && p.y >= p.max_y) {
      p.max_x += grow * bw;
      p.y = p.max_y;
      p.dx = -p.dy;
      p.dy = 0;
    } else if (p.dx < 0 && p.x <= p.min_x) {
      p.max_y += grow * bh;
      p.x = p.min_x;
      p.dy = p.dx;
      p.dx = 0;
    } else if (p.dy < 0 && p.y <= p.min_y) {
      p.min_x -= grow * bw;
      p.y = p.min_y;
      p.dx = -p.dy;
      p.dy = 0;
    }
    done = inward ? (p.max_x < p.min_x || p.max_y < p.min_y) : (p.x <= 0 && p.y <= 0);
  }
}

}  // namespace gs::transitions

// Ellipse effects (71..76): the new picture shows through a rounded box that
// grows from the centre or from one edge, or outside an ellipse that shrinks.
// Every step copies the picture through that step's region.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "gfx/geometry.h"
#include "gfx/region.h"
#include "transitions/effect.h"
#include "transitions/movers.h"
#include "transitions/regions.h"

namespace gs::transitions {

namespace {

enum class Shape { Out, In, FromLeft, FromRight, FromUp, FromBottom };

struct EllipseVariant {
  Shape shape;
  // Centred shapes end after the step where i > S / 1.5, the ones grown
  // from an edge after the step where i > 1.5 * S.
  bool centred;
};

constexpr std::array<EllipseVariant, 6> kVariants = {{
    {Shape::Out, true},          // 71 "Ellipse Out"
    {Shape::In, true},           // 72 "Ellipse In"
    {Shape::FromLeft, false},    // 73 "Ellipse From Left"
    {Shape::FromRight, false},   // 74 "Ellipse From Right"
    {Shape::FromUp, false},      // 75 "Ellipse From Up"
    {Shape::FromBottom, false},  // 76 "Ellipse From Bottom"
}};

int Ceil(double v) { return static_cast<int>(std::ceil(v)); }

// The platform's rounded-box region takes its corners in either order. A
// box of no size still holds the one pixel above and left of its corner,
// as the platform's does, so the step where "Ellipse In" shrinks to nothing
// keeps that pixel of the old picture until the final draw.
gfx::Region RoundBox(int x1, int y1, int x2, int y2, int ew, int eh) {
  return gfx::Region::RoundRect(gfx::Rect{x1, y1, x2, y2}.Normalized(), ew, eh);
}

// Corner rounding that shrinks to nothing once the shape has crossed the
// picture: e(i) for a length `size`.
int Squaring(int i, int size, int s) {
  return std::max(0, size - Ceil((i - 0.9 * s) * (static_cast<double>(size) / s) * 2));
}

struct Frame {
  int w, h, s, cx, cy, sx, sy;
};

// The region of step i; none when the step draws nothing.
std::optional<gfx::Region> StepRegion(Shape shape, const Frame& f, int i) {
  const int w = f.w, h = f.h, s = f.s;
  switch (shape) {
    case Shape::Out:
      if (i == 0) return std::nullopt;
      return RoundBox(f.cx - i * f.sx, f.cy - i * f.sy, f.cx + i * f.sx, f.cy + i * f.sy, w, h);
    case Shape::In: {
      const int k = gfx::Nearest(s / 1.5 - i);
      return gfx::Region::FromRect({0, 0, w, h}) ^
             RoundBox(f.cx - k * f.sx, f.cy - k * f.sy, f.cx + k * f.sx, f.cy + k * f.sy, w, h);
    }
    case Shape::FromLeft:
      if (i == 0) return std::nullopt;
      if (i * f.sx <= w) return RoundBox(-i * f.sx, 0, i * f.sx, h + 1, w, h);
      return RoundBox(-w, 0, w, h + 1, Squaring(i, w, s), Squaring(i, h, s));
    case Shape::FromRight:
      if (i == 0) return std::nullopt;
      if (i * f.sx <= w) return RoundBox(w - i * f.sx, 0, w + i * f.sx, h + 1, w, h);
      return RoundBox(0, 0, 2 * w, h + 1, Squaring(i, w, s), Squaring(i, h, s));
    case Shape::FromUp: {
      // This one is laid out on a picture one row taller throughout.
      if (i == 0) return std::nullopt;
      const int h1 = h + 1;
      const int sy1 = Ceil(static_cast<double>(h1) / s);
      if (i * sy1 <= h1) return RoundBox(0, -i * sy1, w + 1, i * sy1, w, h1);
      return RoundBox(0, -h1, w + 1, h1, Squaring(i, w, s), Squaring(i, h1, s));
    }
    case Shape::FromBottom:
      if (i == 0) return std::nullopt;
      if (i * f.sy <= h) return RoundBox(0, h - i * f.sy, w + 1, h + i * f.sy, w, h);
      return RoundBox(0, 0, w + 1, 2 * h, Squaring(i, w, s), Squaring(i, h, s));
  }
  return std::nullopt;
}

}  // namespace

void EllipseEffect(EffectContext& ctx, int variant) {
  const int s = ctx.Steps();
  if (s <= 0 || s > kMaxSteps || variant < 1 || variant > static_cast<int>(kVariants.size()))
    return;
  const EllipseVariant& v = kVariants[static_cast<std::size_t>(variant - 1)];
  const Frame f{ctx.width,
                ctx.height,
                s,
                ctx.width / 2,
                ctx.height / 2,
                Ceil(static_cast<double>(ctx.width) / s),
                Ceil(static_cast<double>(ctx.height) / s)};
  const double last = v.centred ? s / 1.5 : 1.5 * s;
  bool done = false;
  for (int i = 0; !ctx.StopRequested() && !done; ++i) {
    std::optional<gfx::Region> region = StepRegion(v.shape, f, i);
    done = i > last;
    if (region) RevealRegion(ctx, std::move(*region));
    ctx.SleepAndProcess();
  }
}

}  // namespace gs::transitions

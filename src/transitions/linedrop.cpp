// Line drops (65..68): a strip uncovers the new picture in place while the
// picture's line at the reveal line is stretched over everything ahead of
// it, so the picture seems drawn out of that single line.
#include <array>

#include "transitions/effect.h"
#include "transitions/movers.h"

namespace gs::transitions {

namespace {

enum class Direction { Left, Right, Down, Up };

struct LineDropVariant {
  Direction travel;  // the way the reveal line moves
};

constexpr std::array<LineDropVariant, 4> kVariants = {{
    {Direction::Right},  // 65 "Line Drop From Right"
    {Direction::Left},   // 66 "Line Drop From Left"
    {Direction::Down},   // 67 "Line Drop From Bottom"
    {Direction::Up},     // 68 "Line Drop From Up"
}};

// Rows of the band into which the picture's line is stretched before the
// band itself is stretched over the rest.
constexpr int kBand = 60;

void InitFold(TFold& fold, Direction d, EffectContext& ctx, int s) {
  const int w = ctx.width, h = ctx.height;
  const double step_x = static_cast<double>(w) / s;
  const double step_y = static_cast<double>(h) / s;
  // Strips a whole pixel wide or more, so consecutive ones touch or overlap.
  const int strip_x = CeilChecked(step_x);
  const int strip_y = CeilChecked(step_y);
  switch (d) {
    case Direction::Right: fold.Init(0, 0, strip_x, h, s, step_x, 0, ctx, ctx.source); return;
    case Direction::Left: fold.Init(w, 0, -strip_x, h, s, -step_x, 0, ctx, ctx.source); return;
    case Direction::Down: fold.Init(0, 0, w, strip_y, s, 0, step_y, ctx, ctx.source); return;
    case Direction::Up: fold.Init(0, h, w, -strip_y, s, 0, -step_y, ctx, ctx.source); return;
  }
}

// The part ahead of the reveal line shows the line repeated.
void DrawStretched(EffectContext& ctx, Direction d, const TFold& fold) {
  const int w = ctx.width;
  const int h = ctx.height;
  gfx::Canvas& canvas = ctx.target;
  switch (d) {
    case Direction::Right: {
      const int x = NearestChecked(fold.X());
      canvas.StretchCopy({x, 0, w, h}, ctx.source, {x, 0, x + 1, h});
      break;
    }
    case Direction::Left: {
      const int x = NearestChecked(fold.X());
      canvas.StretchCopy({0, 0, x, h}, ctx.source, {x, 0, x + 1, h});
      break;
    }
    case Direction::Down: {
      // The band is stretched again from the screen itself; near the bottom
      // the second destination is inverted and lies outside the picture.
      const int y = NearestChecked(fold.Y());
      const gfx::Rect band{0, y, w, y + kBand};
      canvas.StretchCopy(band, ctx.source, {0, y, w, y + 1});
      canvas.StretchCopy({0, y + kBand, w, h}, canvas.Target(), band);
      break;
    }
    case Direction::Up: {
      const int y = NearestChecked(fold.Y());
      const int band_top = NearestChecked(fold.Y() - kBand);
      const gfx::Rect band{0, band_top, w, y};
      canvas.StretchCopy(band, ctx.source, {0, y, w, y + 1});
      canvas.StretchCopy({0, 0, w, band_top}, canvas.Target(), band);
      break;
    }
  }
}

}  // namespace

void LineDropEffect(EffectContext& ctx, int variant) {
  const int s = ctx.Steps();
  if (s <= 0 || s > kMaxSteps || variant < 1 || variant > static_cast<int>(kVariants.size()))
    return;
  const Direction d = kVariants[static_cast<std::size_t>(variant - 1)].travel;
  TFold fold;
  InitFold(fold, d, ctx, s);
  while (fold.Step() && !ctx.StopRequested()) {
    DrawStretched(ctx, d, fold);
    ctx.SleepAndProcess();
  }
}

}  // namespace gs::transitions

// Line drops (65..68): a strip uncovers the new picture in place while the
// picture's line at the reveal line is stretched over everything ahead of
// it, so the picture seems drawn out of that single line.
#include <algorithm>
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

// The part ahead of the reveal line shows the line repeated. A stretched
// copy of a single line puts that line's pixel, unchanged, everywhere along
// the stretch, so it is done here as row fills (for a column) or row copies
// (for a row), which run at memory speed. For the vertical variants the
// band of 60 rows holds the line and is then stretched over the rest; both
// stages together give every row ahead of the line that same line, and
// near the far edge the second stage has nothing inside the picture to
// change, so the rows ahead get the line directly.
void DrawStretched(EffectContext& ctx, Direction d, const TFold& fold) {
  const int w = ctx.width;
  const int h = ctx.height;
  const gfx::Bitmap& source = ctx.source;
  gfx::Canvas& canvas = ctx.target;
  const int rows = std::max(0, std::min(h, source.Height()));
  switch (d) {
    case Direction::Right:
    case Direction::Left: {
      const int x = NearestChecked(fold.X());
      if (x < 0 || x >= source.Width()) return;
      const int from = d == Direction::Right ? x : 0;
      const int to = d == Direction::Right ? w : x;
      for (int y = 0; y < rows; ++y) canvas.FillRect({from, y, to, y + 1}, source.At(x, y));
      return;
    }
    case Direction::Down:
    case Direction::Up: {
      const int y = NearestChecked(fold.Y());
      if (y < 0 || y >= source.Height()) return;
      const int from = d == Direction::Down ? y : 0;
      const int to = d == Direction::Down ? h : y;
      for (int row = std::max(0, from); row < to; ++row)
        canvas.Copy(0, row, source, {0, y, w, y + 1});
      return;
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

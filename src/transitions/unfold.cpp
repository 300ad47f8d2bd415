// Unfold effects (ids 23..64): folds travel over the picture and uncover the
// new picture in place wherever they pass. This file holds the routine and
// the rows of ids 23..42; unfold_lines.cpp holds those of ids 43..64.
#include "transitions/unfold_rows.h"

namespace gs::transitions {

namespace unfold {

namespace {

// 0.15 in extended precision: the staggered step counts are rounded from
// sums formed at that precision, which decides where halves fall.
constexpr long double kStagger = 0.15L;

int Nearest(double v) { return NearestChecked(v); }
int Ceil(double v) { return CeilChecked(v); }
int StaggeredSteps(int k, int S) { return NearestChecked(k * (S * kStagger) + S); }

}  // namespace

Rows UnfoldRows(const Geometry& g, int variant) {
  const int W = g.W, H = g.H, S = g.S, hw = g.hw, hh = g.hh;
  const double ws = double(W) / S, hs = double(H) / S;
  const int cw = Ceil(ws), ch = Ceil(hs);
  Rows r;
  switch (variant) {
    case 1: r = {{0, 0, cw, H, S, ws, 0}}; break;
    case 2: r = {{W, 0, -cw, H, S + 1, -ws, 0}}; break;
    case 3: r = {{0, 0, W, ch, S, 0, hs}}; break;
    case 4: r = {{0, H, W, -ch, S + 1, 0, -hs}}; break;
    case 5: r = {{0, -H, cw, H, S, ws, hs}, {-W, 0, W + cw, ch, S, ws, hs}}; break;
    case 6: r = {{W, -H, -cw, H, S + 1, -ws, hs}, {2 * W, 0, -W - cw, ch, S + 1, -ws, hs}}; break;
    case 7: r = {{W, 2 * H, -cw, -H, S + 1, -ws, -hs}, {2 * W, H, -W - cw, -ch, S + 1, -ws, -hs}}; break;
    case 8: r = {{0, 2 * H, cw, -H, S + 1, ws, -hs}, {-W, H, W + cw, -ch, S + 1, ws, -hs}}; break;
    case 9: r = {{0, 0, Ceil(ws / 2), H, S, ws / 2, 0}, {W, 0, -Ceil(ws / 2), H, S + 1, -ws / 2, 0}}; break;
    case 10:
      r = {{hw, 0, Ceil(ws / 2), H, S, ws / 2, 0}, {hw, 0, -Ceil(ws / 2), H, S + 1, -ws / 2, 0}};
      break;
    case 11:
      r = {{-hw, -hh, hw, hh, S + 1, ws / 2, hs / 2},
           {W + hw, H + hh, -hw, -hh, S + 1, -ws / 2, -hs / 2},
           {W + hw, -hh, -hw, hh, S + 2, -ws / 2, hs / 2},
           {-hw, H + hh, hw, -hh, S + 2, ws / 2, -hs / 2}};
      break;
    case 12:
      r = {{0, 0, Ceil(ws / 2), Ceil(H / 2.0), S + 1, ws / 2, 0},
           {hw, 0, Ceil(W / 2.0), Ceil(hs / 2), S + 1, 0, hs / 2},
           {W, hh, Ceil(ws / 2), Ceil(H / 2.0), S + 1, -ws / 2, 0},
           {0, H, Ceil(W / 2.0), Ceil(hs / 2), S + 1, 0, -hs / 2}};
      break;
    case 13:
      for (int k = 0; k < 10; ++k) {
        if (k % 2 == 0) r.push_back({Nearest(k * W / 10.0), 0, Ceil(W / 10.0), ch, S, 0, hs});
        else r.push_back({Nearest(k * W / 10.0), H, Ceil(W / 10.0), -ch, S + 1, 0, -hs});
      }
      break;
    case 14:
      for (int k = 0; k < 10; ++k)
        r.push_back({Nearest(k * W / 10.0), Nearest(H * 0.5 * k + -H * k), Ceil(W / 10.0), ch,
                     S + k * (S / 2), 0, hs});
      break;
    case 15:
      for (int k = 0; k < 10; ++k) {
        if (k % 2 == 0) r.push_back({0, Nearest(k * H / 10.0), cw, Ceil(H / 10.0), S, ws, 0});
        else r.push_back({W, Nearest(k * H / 10.0), -cw, Ceil(H / 10.0), S + 1, -ws, 0});
      }
      break;
    case 16:
      for (int k = 0; k < 10; ++k)
        r.push_back({Nearest(W * 0.5 * k + -W * k), Nearest(k * H / 10.0), cw, Ceil(H / 10.0),
                     S + k * (S / 2), ws, 0});
      break;
    case 17: r = {{0, 0, hw, ch, S, 0, hs}, {hw, H, W, -ch, S + 1, 0, -hs}}; break;
    case 18: r = {{0, 0, cw, hh, S, ws, 0}, {W, hh, -cw, H, S + 1, -ws, 0}}; break;
    case 19:
      for (int k = 0; k < 10; ++k)
        r.push_back({Nearest(W * 0.75 * k + -W * k), (k * H) / 10, Ceil(ws + 1), Ceil(H / 10.0),
                     StaggeredSteps(k, S), ws, 0});
      for (int m = 0; m < 10; ++m)
        r.push_back({Nearest((m + 1) * W - W * 0.75 * m), ((10 - m) * H) / 10, -Ceil(ws + 1),
                     Ceil(H / 10.0), StaggeredSteps(m, S), -ws, 0});
      break;
    case 20:
      for (int k = 0; k < 10; ++k)
        r.push_back({(k * W) / 10, Nearest(H * 0.75 * k + -H * k), Ceil(W / 10.0), Ceil(hs + 1),
                     StaggeredSteps(k, S), 0, hs});
      for (int m = 0; m < 10; ++m)
        r.push_back({((10 - m) * W) / 10, Nearest((m + 1) * H - H * 0.75 * m), Ceil(W / 10.0), -ch,
                     StaggeredSteps(m, S), 0, -hs});
      break;
    default: break;
  }
  return r;
}

}  // namespace unfold

void UnfoldEffect(EffectContext& ctx, int variant) {
  const int S = ctx.Steps();
  if (S < 1 || S > kMaxSteps) return;
  const unfold::Geometry g(ctx.width, ctx.height, S);
  const unfold::Rows rows = variant <= 20 ? unfold::UnfoldRows(g, variant) : unfold::LineRows(g, variant);
  // Every fold copies the new picture and nothing else draws meanwhile, so
  // what a fold copied stays copied: wide folds (the quarters of "Unfold
  // From All Corners") need copy only what they newly cover.
  FoldMovers movers;
  for (const unfold::FoldRow& row : rows) {
    TFold& fold = movers.folds.Add();
    fold.Init(row.x0, row.y0, row.extent_x, row.extent_y, row.steps, row.velocity_x,
              row.velocity_y, ctx, ctx.source);
    fold.SkipRepeats();
  }
  PlayMovers(ctx, movers);
}

}  // namespace gs::transitions

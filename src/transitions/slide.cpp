// Slide effects (ids 1..22): the new picture, cut into 1 to 20 pieces, slides
// into place over the old one; "Door Open" instead moves the old picture's
// halves out while two folds uncover the new picture between them.
#include <cmath>
#include <optional>
#include <vector>

#include "transitions/movers.h"

namespace gs::transitions {

namespace {

struct Geometry {
  int W, H, S;
  int hw, hh;  // W div 2, H div 2
  double ws, hs;  // W/S, H/S

  Geometry(int w, int h, int s) : W(w), H(h), S(s), hw(w / 2), hh(h / 2), ws(double(w) / s), hs(double(h) / s) {}
  int X(int k) const { return (k * W) / 10; }
  int Y(int k) const { return (k * H) / 10; }
  // Steps of the i-th of a staggered set: each later piece starts a quarter
  // of the picture further out, so arrives S div 4 steps later.
  int Lag(int i) const { return S + (i - 1) * (S / 4); }
};

// The TSlide.Init arguments of one piece.
struct SlideRow {
  int offset_x, offset_y, steps;
  double velocity_x, velocity_y;
  int left, top, right, bottom;
};

using Rows = std::vector<SlideRow>;

int Nearest(double v) { return NearestChecked(v); }

// One entry per variant, in id order. The floating expressions keep the
// order in which they are written, which fixes where halves fall.
Rows SlideRows(const Geometry& g, int variant) {
  const int W = g.W, H = g.H, S = g.S, hw = g.hw, hh = g.hh;
  const double ws = g.ws, hs = g.hs;
  Rows r;
  switch (variant) {
    case 1: r = {{-W, -H, S, ws, hs, 0, 0, W, H}}; break;
    case 2: r = {{W, -H, S, -ws, hs, 0, 0, W, H}}; break;
    case 3: r = {{W, H, S, -ws, -hs, 0, 0, W, H}}; break;
    case 4: r = {{-W, H, S, ws, -hs, 0, 0, W, H}}; break;
    case 5: r = {{-W, 0, S, ws, 0, 0, 0, W, H}}; break;
    case 6: r = {{W, 0, S, -ws, 0, 0, 0, W, H}}; break;
    case 7: r = {{0, H, S, 0, -hs, 0, 0, W, H}}; break;
    case 8: r = {{0, -H, S, 0, hs, 0, 0, W, H}}; break;
    case 9: r = {{-hw, 0, S, ws / 2, 0, 0, 0, hw, H}, {hw, 0, S, -ws / 2, 0, hw, 0, W, H}}; break;
    case 10:  // the old picture's halves, starting in place
      r = {{Nearest(ws / 2), 0, S, -ws / 2, 0, 0, 0, hw, H},
           {Nearest(-ws / 2), 0, S, ws / 2, 0, hw, 0, W, H}};
      break;
    case 11:
      r = {{-hw, -hh, S, ws / 2, hs / 2, 0, 0, hw, hh},
           {hw, -hh, S, -ws / 2, hs / 2, hw, 0, W, hh},
           {-hw, hh, S, ws / 2, -hs / 2, 0, hh, hw, H},
           {hw, hh, S, -ws / 2, -hs / 2, hw, hh, W, H}};
      break;
    case 12:
      r = {{-hw, 0, S, ws / 2, 0, 0, 0, hw, hh},
           {0, -hh, S, 0, hs / 2, hw, 0, W, hh},
           {0, hh, S, 0, -hs / 2, 0, hh, hw, H},
           {hw, 0, S, -ws / 2, 0, hw, hh, W, H}};
      break;
    case 13:
      for (int i = 1; i <= 5; ++i) r.push_back({0, -H, S, 0, hs, g.X(2 * i - 2), 0, g.X(2 * i - 1), H});
      for (int i = 1; i <= 5; ++i) r.push_back({0, H, S, 0, -hs, g.X(2 * i - 1), 0, g.X(2 * i), H});
      break;
    case 14:
      for (int i = 1; i <= 10; ++i)
        r.push_back({0, Nearest(H * 0.75 * (i - 1) - H * i), g.Lag(i), 0, hs, g.X(i - 1), 0, g.X(i), H});
      break;
    case 15:
      for (int i = 1; i <= 5; ++i) r.push_back({-W, 0, S, ws, 0, 0, g.Y(2 * i - 2), W, g.Y(2 * i - 1)});
      for (int i = 1; i <= 5; ++i) r.push_back({W, 0, S, -ws, 0, 0, g.Y(2 * i - 1), W, g.Y(2 * i)});
      break;
    case 16:
      for (int i = 1; i <= 10; ++i)
        r.push_back({Nearest(W * 0.75 * (i - 1) - W * i), 0, g.Lag(i), ws, 0, 0, g.Y(i - 1), W, g.Y(i)});
      break;
    case 17: r = {{0, -H, S, 0, hs, 0, 0, hw, H}, {0, H, S, 0, -hs, hw, 0, W, H}}; break;
    case 18: r = {{-W, 0, S, ws, 0, 0, 0, W, hh}, {W, 0, S, -ws, 0, 0, hh, W, H}}; break;
    case 19:
      for (int i = 1; i <= 10; ++i)
        r.push_back({Nearest(W * 0.75 * (i - 1) - W * i), 0, g.Lag(i), ws, 0, 0, g.Y(i - 1),
                     Nearest(W - (i - 1) * 0.1 * W), g.Y(i)});
      for (int i = 1; i <= 10; ++i)
        r.push_back({Nearest(W * i - W * 0.75 * (i - 1)), 0, g.Lag(i), -ws, 0, Nearest(i * 0.1 * W),
                     g.Y(10 - i), W, g.Y(11 - i)});
      break;
    case 20:
      for (int i = 1; i <= 10; ++i)
        r.push_back({0, Nearest(H * 0.75 * (i - 1) - H * i), g.Lag(i), 0, hs, g.X(i - 1), 0, g.X(i),
                     Nearest(H - (i - 1) * 0.1 * H)});
      for (int i = 1; i <= 10; ++i)
        r.push_back({0, Nearest(H * i - H * 0.75 * (i - 1)), g.Lag(i), 0, -hs, g.X(10 - i),
                     Nearest(i * 0.1 * H) - 1, g.X(11 - i), H});
      break;
    case 21:
      for (int i = 1; i <= 10; ++i)
        r.push_back({-CeilChecked(W / 10.0), 0, S, (W / 10.0) / S, 0, g.X(i - 1), 0, g.X(i), H});
      break;
    case 22:
      for (int i = 1; i <= 10; ++i)
        r.push_back({CeilChecked(W / 10.0), 0, S, (-W / 10.0) / S, 0, g.X(i - 1), 0, g.X(i), H});
      break;
    default: break;
  }
  return r;
}

constexpr int kDoorOpen = 10;

}  // namespace

void SlideEffect(EffectContext& ctx, int variant) {
  const int S = ctx.Steps();
  if (S < 1 || S > kMaxSteps) return;
  const Geometry g(ctx.width, ctx.height, S);

  // "Door Open" moves the picture that was on screen, so it needs its own
  // copy: the screen is drawn over while the halves move.
  std::optional<gfx::Bitmap> old_picture;
  if (variant == kDoorOpen) {
    old_picture.emplace(g.W, g.H);
    gfx::Canvas(*old_picture).Copy(0, 0, ctx.image.Picture(), ctx.image.Picture().Bounds());
  }
  const gfx::Bitmap& pieces = old_picture ? *old_picture : ctx.source;

  SlideMovers movers;
  for (const SlideRow& row : SlideRows(g, variant))
    movers.slides.Add().Init(row.offset_x, row.offset_y, row.steps, row.velocity_x, row.velocity_y,
                             row.left, row.top, row.right, row.bottom, ctx, pieces);
  if (variant == kDoorOpen) {
    // The folds uncover the new picture behind the leaving halves; the
    // left-moving one has one step more.
    const int band = CeilChecked(g.ws / 2);
    movers.folds.Add().Init(g.hw - 1, 0, band, g.H, S, g.ws / 2, 0, ctx, ctx.source);
    movers.folds.Add().Init(g.hw + 1, 0, -band, g.H, S + 1, -g.ws / 2, 0, ctx, ctx.source);
  }
  PlayMovers(ctx, movers);
}

}  // namespace gs::transitions

// Line, sweep and download effects (ids 43..64): the unfold routine with
// bands narrower than a step, alternate rows or columns, consecutive column
// sweeps or interlaced passes. Some variants run on their own step count M.
#include <algorithm>

#include "transitions/unfold_rows.h"

namespace gs::transitions::unfold {

namespace {

int Nearest(double v) { return NearestChecked(v); }
int Ceil(double v) { return CeilChecked(v); }

// Variants 25..34: each row (column) k is swept by one band; the even and
// the odd ones each come from one side, in the first pass or in a second
// one that starts a picture size further out.
enum class Band { Near1, Near2, Far1, Far2 };  // from left/top, then from right/bottom

struct Interlace {
  Band even, odd;
};

constexpr Interlace kInterlace[] = {
    {Band::Near1, Band::Near2},  // 25, 30: all from the left (top)
    {Band::Far1, Band::Far2},    // 26, 31: all from the right (bottom)
    {Band::Near1, Band::Far2},   // 27, 32: from the left, then back from the right
    {Band::Far1, Band::Near2},   // 28, 33: from the right, then back from the left
    {Band::Near1, Band::Far1},   // 29, 34: both sides at once
};

// A band of the row (horizontal = true) or column at `pos`, `size` thick,
// crossing a length L of the picture in S steps.
FoldRow InterlaceRow(Band band, bool horizontal, int pos, int size, int L, int S) {
  const double v = double(L) / S;
  const int c = Ceil(v);
  int start = 0, extent = c, steps = S;
  double velocity = v;
  switch (band) {
    case Band::Near1: break;
    case Band::Near2: start = -L; steps = 2 * S; break;
    case Band::Far1: start = L; extent = -c; steps = S + 1; velocity = -v; break;
    case Band::Far2: start = 2 * L; extent = -c; steps = 2 * S + 1; velocity = -v; break;
  }
  if (horizontal) return {start, pos, extent, size, steps, velocity, 0};
  return {pos, start, size, extent, steps, 0, velocity};
}

// The step count M of the variants that replace S by their own.
int StepCount(const Geometry& g, int variant) {
  switch (variant) {
    case 21: case 23: return std::min(g.S, g.hw);
    case 22: case 24: case 35: case 36: case 37: case 38: return std::min(g.S, g.hh);
    case 39: case 40: return std::max(4, g.S / 3);
    case 41: case 42: return std::min(g.S / 4, g.H / 4);
    default: return g.S;
  }
}

}  // namespace

Rows LineRows(const Geometry& g, int variant) {
  const int W = g.W, H = g.H, S = g.S;
  const int M = StepCount(g, variant);
  if (M < 1) return {};
  const double wm = double(W) / M, hm = double(H) / M;
  Rows r;
  switch (variant) {
    case 21: r = {{0, 0, Ceil(wm / 2), H, M, wm, 0}, {W, 0, -Ceil(wm / 2), H, M, -wm, 0}}; break;
    case 22: r = {{0, 0, W, Ceil(hm / 2), M, 0, hm}, {0, H, W, -Ceil(hm / 2), M, 0, -hm}}; break;
    case 23: r = {{0, 0, Ceil(wm / 2), H, M, wm, 0}, {2 * W, 0, -Ceil(wm / 2 + 1), H, 2 * M, -wm, 0}}; break;
    case 24: r = {{0, 0, W, Ceil(hm / 2), M, 0, hm}, {0, 2 * H, W, -Ceil(hm / 2 + 1), 2 * M, 0, -hm}}; break;
    case 25: case 26: case 27: case 28: case 29: {
      const Interlace& set = kInterlace[variant - 25];
      const int R = Ceil(H / 32.0);
      for (int k = 0; k < 32; ++k)
        r.push_back(InterlaceRow(k % 2 == 0 ? set.even : set.odd, true, k * R, R, W, S));
      break;
    }
    case 30: case 31: case 32: case 33: case 34: {
      const Interlace& set = kInterlace[variant - 30];
      const int C = Ceil(W / 32.0);
      for (int k = 0; k < 32; ++k)
        r.push_back(InterlaceRow(k % 2 == 0 ? set.even : set.odd, false, k * C, C, H, S));
      break;
    }
    case 35:
      r = {{0, 0, Ceil(wm / 2), H, M, wm, 0},
           {0, H - 1, W, -Ceil(hm / 2), M, 0, -hm},
           {0, -H - 1, W, Ceil(hm / 2 + 1), 2 * M, 0, hm},
           {2 * W, 0, -Ceil(wm / 2 + 1), H, 2 * M, -wm, 0}};
      break;
    case 36:
      r = {{0, 0, Ceil(wm / 2), H, M, wm, 0},
           {0, 0, W, Ceil(hm / 2), M, 0, hm},
           {0, 2 * H, W, -Ceil(hm / 2 + 1), 2 * M, 0, -hm},
           {2 * W, 0, -Ceil(wm / 2 + 1), H, 2 * M, -wm, 0}};
      break;
    case 37:
      r = {{W - 1, 0, -Ceil(wm / 2), H, M, -wm, 0},
           {0, H - 1, W, -Ceil(hm / 2), M, 0, -hm},
           {0, -H - 1, W, Ceil(hm / 2 + 1), 2 * M, 0, hm},
           {-W - 1, 0, Ceil(wm / 2 + 1), H, 2 * M, wm, 0}};
      break;
    case 38:
      r = {{W - 1, 0, -Ceil(wm / 2), H, M, -wm, 0},
           {0, 0, W, Ceil(hm / 2), M, 0, hm},
           {0, 2 * H, W, -Ceil(hm / 2 + 1), 2 * M, 0, -hm},
           {-W - 1, 0, Ceil(wm / 2 + 1), H, 2 * M, wm, 0}};
      break;
    case 39:
      for (int k = 0; k < 10; ++k) {
        if (k % 2 == 0) r.push_back({Nearest(k * W / 10.0), -k * H, Ceil(W / 10.0), Ceil(hm), M * (k + 1), 0, hm});
        else r.push_back({Nearest(k * W / 10.0), (k + 1) * H, Ceil(W / 10.0), -Ceil(hm), M * (k + 1) + 1, 0, -hm});
      }
      break;
    case 40:
      for (int k = 0; k < 10; ++k) {
        if (k % 2 == 0) r.push_back({-k * W, Nearest(k * H / 10.0), Ceil(wm), Ceil(H / 10.0), M * (k + 1), wm, 0});
        else r.push_back({(k + 1) * W, Nearest(k * H / 10.0), -Ceil(wm), Ceil(H / 10.0), M * (k + 1) + 1, -wm, 0});
      }
      break;
    case 41: {
      const int B = Ceil(wm / 4);
      for (int k = 0; k < 4; ++k) r.push_back({k * B - k * W, 0, B, H, (k + 1) * M, wm, 0});
      break;
    }
    case 42: {
      const int B = Ceil(hm / 4);
      for (int k = 0; k < 4; ++k) r.push_back({0, k * B - k * H, W, B, (k + 1) * M, 0, hm});
      break;
    }
    default: break;
  }
  return r;
}

}  // namespace gs::transitions::unfold

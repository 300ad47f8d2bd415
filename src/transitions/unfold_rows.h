#pragma once
// The fold rows of the unfold family, shared by its two tables (the unfold
// variants and the line, sweep and download variants).
#include <vector>

#include "transitions/movers.h"

namespace gs::transitions::unfold {

struct Geometry {
  Geometry(int w, int h, int s) : W(w), H(h), S(s), hw(w / 2), hh(h / 2) {}
  int W, H, S;
  int hw, hh;  // W div 2, H div 2
};

// The TFold.Init arguments of one fold.
struct FoldRow {
  int x0, y0, extent_x, extent_y, steps;
  double velocity_x, velocity_y;
};

using Rows = std::vector<FoldRow>;

// Variants 1..20 and 21..42; an empty list for a variant the table lacks or
// for a picture too small to give the variant a step.
Rows UnfoldRows(const Geometry& g, int variant);
Rows LineRows(const Geometry& g, int variant);

}  // namespace gs::transitions::unfold

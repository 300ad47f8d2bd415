#pragma once
// Where a picture or a video goes on the screen, and how many steps a
// transition takes at a given speed.
#include <stdexcept>

#include "gfx/geometry.h"

namespace gs::slideshow {

enum DisplayMode { kNoResize = 0, kStretch = 1, kResize = 2 };

// Steps of a transition for EffectSpeed 1..10 (values outside are brought
// to the nearer end) on a window `width` wide: fixed tables for 800 and
// 1024, otherwise width / speed rounded down to a multiple of 4.
int TransitionStepsFor(int effect_speed, int width);

// The destination rectangle of a picture of pw x ph on a bw x bh bitmap:
// stretched to the whole bitmap (mode 1), as large as fits keeping its
// proportions and centred (mode 2), or at natural size, centred (any other
// mode). Mode 2 with an empty picture throws std::invalid_argument.
gfx::Rect PictureRect(int mode, int bw, int bh, int pw, int ph);

struct PanelBounds {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const PanelBounds&) const = default;
};

// The video panel for a video of vw x vh on a window ww x wh on a screen
// sw x sh. Mode 2 with an empty video throws std::invalid_argument.
PanelBounds VideoPanelBounds(int mode, int ww, int wh, int sw, int sh, int vw, int vh);

}  // namespace gs::slideshow

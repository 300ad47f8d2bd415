#pragma once
// Two built-in pictures for showing effects without picture files: clearly
// different and deterministic, so where one ends and the other begins is
// plain to see in every frame.
#include "gfx/bitmap.h"

namespace gs::cli {

// Blue and white 32-pixel checkerboard: the picture on screen before.
gfx::Bitmap DemoOldPicture(int width, int height);
// Warm colour ramp (red at the left to yellow at the right, darker toward
// the bottom) under a dark 64-pixel grid: the picture that arrives.
gfx::Bitmap DemoNewPicture(int width, int height);

}  // namespace gs::cli

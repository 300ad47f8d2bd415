#pragma once
// The two-colour gradient painted behind pictures that do not fill the
// screen when the saver carries no background picture.
#include <cstdint>

#include "gfx/bitmap.h"
#include "gfx/canvas.h"
#include "gfx/geometry.h"

namespace gs::background {

// A byte: values above gsBowTie are accepted and draw nothing.
enum class TGradientStyle : std::uint8_t {
  gsHorizontal,
  gsVertical,
  gsElliptic,
  gsRectangular,
  gsHorizontalMirror,
  gsVerticalMirror,
  gsDiagonalTopLeft,
  gsDiagonalTopRight,
  gsDiagonalBottomRight,
  gsDiagonalBottomLeft,
  gsCentreWedges,
  gsCornerSweep,
  gsBowTie,
};

// Draws `style` from colour1 to colour2 into a fresh work bitmap of
// rect.right x rect.bottom pixels (left and top are ignored) and copies it
// in one block to (0, 0) of `canvas`, so the target never shows a half-drawn
// gradient. Colours are platform colour values (red in the low byte); their
// top byte is ignored. A style above gsBowTie copies the fresh, black bitmap.
void DrawGradient(gfx::Canvas& canvas, TGradientStyle style, gfx::ColorRef colour1,
                  gfx::ColorRef colour2, const gfx::Rect& rect);

// The saver file stores the background style as 1..8; anything else (which
// no writer produces) falls back to the first entry, gsVertical.
TGradientStyle GradientStyleFromPayload(std::int32_t value);

}  // namespace gs::background

#pragma once
// Integer geometry with the platform's conventions: a rectangle includes its
// left and top edges and excludes its right and bottom edges.
#include <cstdint>

namespace gs::gfx {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  // A rectangle given with right < left or bottom < top counts as empty here;
  // only the scaled copy gives inverted rectangles a meaning (mirroring).
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  Rect Normalized() const;
  Rect Intersect(const Rect& o) const;
  Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// a * b / c through a 64-bit product, rounded to nearest with halves away
// from zero; -1 when c is 0 or the result does not fit (as the Windows call).
int MulDiv(int a, int b, int c);

// Rounds to the nearest integer, halves to the even neighbour (the FPU's
// default conversion that the transition geometry is defined with).
int Nearest(double v);

}  // namespace gs::gfx

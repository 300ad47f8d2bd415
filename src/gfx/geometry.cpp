/*
 * Orders and intersects rectangles, and rounds scaled or floating-point values to int.
 */
#include "gfx/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace gs::gfx {

Rect Rect::Normalized() const {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

Rect Rect::Intersect(const Rect& o) const {
  Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
         std::min(bottom, o.bottom)};
  // Every empty overlap becomes the all-zero rectangle, never an inverted one.
  if (r.Empty()) return {};
  return r;
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  std::int64_t p = static_cast<std::int64_t>(a) * b;
  const bool negative = (p < 0) != (c < 0);
  // Works on magnitudes so both signs round alike: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 * 1 / 2
  // gives -3.
  std::uint64_t up = p < 0 ? static_cast<std::uint64_t>(-p) : static_cast<std::uint64_t>(p);
  std::uint64_t uc = c < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(c))
                           : static_cast<std::uint64_t>(c);
  // Halves go away from zero: add half the divisor to the magnitude.
  std::uint64_t q = (up + uc / 2) / uc;
  // A negative result may be one larger in magnitude, as int reaches one further below zero.
  if (q > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) + (negative ? 1u : 0u))
    return -1;
  return negative ? static_cast<int>(-static_cast<std::int64_t>(q)) : static_cast<int>(q);
}

// Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
int Nearest(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace gs::gfx

/*
 * Pins down, with hand-worked values, how MulDiv and Nearest round and where Rect edges lie.
 */
#include "gfx/geometry.h"

#include <gtest/gtest.h>

namespace gs::gfx {
namespace {

TEST(MulDiv, RoundsHalvesAwayFromZeroThroughA64BitProduct) {
  struct Case { int a, b, c, want; };
  // A result of -1 marks both a zero divisor and overflow: 2000000000 * 2 is 4000000000, above the
  // 32-bit maximum of 2147483647.
  const Case cases[] = {
      {1, 800, 256, 3},       // 3.125
      {2, 800, 256, 6},       // 6.25
      {3, 800, 256, 9},       // 9.375
      {1, 5, 2, 3},           // 2.5 goes up
      {-1, 5, 2, -3},         // -2.5 goes down
      {1, -5, 2, -3},
      {-1, -5, 2, 3},
      {1, 5, -2, -3},
      {7, 1, 3, 2},           // 2.33
      {8, 1, 3, 3},           // 2.67
      {100000, 100000, 100000, 100000},  // the product does not fit 32 bits
      {255, -128, 255, -128},
      {127, -255, 255, -127},
      {1, 1, 0, -1},          // division by zero
      {2000000000, 2, 1, -1}, // the result does not fit
  };
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

// Ties differ from MulDiv here: 2.5 becomes 2, where MulDiv turns 5 / 2 into 3.
TEST(Nearest, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(Nearest(0.5), 0);
  EXPECT_EQ(Nearest(1.5), 2);
  EXPECT_EQ(Nearest(2.5), 2);
  EXPECT_EQ(Nearest(-0.5), 0);
  EXPECT_EQ(Nearest(-1.5), -2);
  EXPECT_EQ(Nearest(2.4999), 2);
  EXPECT_EQ(Nearest(-1e-13), 0);
}

TEST(Rect, IntersectionAndNormalization) {
  // The right edge is exclusive, so a rectangle ending at 5 and one starting at 5 share no pixel.
  EXPECT_TRUE((Rect{0, 0, 5, 5}.Intersect({5, 0, 10, 5})).Empty());
  EXPECT_EQ((Rect{0, 0, 5, 5}.Intersect({3, 2, 10, 4})), (Rect{3, 2, 5, 4}));
  EXPECT_EQ((Rect{5, 6, 1, 2}.Normalized()), (Rect{1, 2, 5, 6}));
}

}  // namespace
}  // namespace gs::gfx

/*
 * Fills each bitmap row by row with integer arithmetic on the pixel's position.
 */
#include "demo_pictures.h"

namespace gs::cli {

gfx::Bitmap DemoOldPicture(int width, int height) {
  gfx::Bitmap b(width, height);
  for (int y = 0; y < b.Height(); ++y) {
    gfx::Pixel* row = b.Row(y);
    for (int x = 0; x < b.Width(); ++x)
      row[x] = ((x / 32 + y / 32) % 2 == 0) ? gfx::Rgb(40, 70, 160) : gfx::Rgb(235, 235, 245);
  }
  return b;
}

gfx::Bitmap DemoNewPicture(int width, int height) {
  gfx::Bitmap b(width, height);
  // Dividing by the last column's index lets the ramp reach its full value there; the floor of 1
  // prevents division by zero.
  const int w = width > 1 ? width - 1 : 1;
  const int h = height > 1 ? height - 1 : 1;
  for (int y = 0; y < b.Height(); ++y) {
    gfx::Pixel* row = b.Row(y);
    const unsigned shade = 255u - static_cast<unsigned>(y * 120 / h);
    for (int x = 0; x < b.Width(); ++x) {
      if (x % 64 == 0 || y % 64 == 0) {
        row[x] = gfx::Rgb(60, 20, 10);
        continue;
      }
      // Scaled by shade below, so the bottom right's 220 becomes 220 * 135 / 255 = 116.
      const unsigned green = static_cast<unsigned>(x * 220 / w);
      row[x] = gfx::Rgb(shade, green * shade / 255u, 30);
    }
  }
  return b;
}

}  // namespace gs::cli

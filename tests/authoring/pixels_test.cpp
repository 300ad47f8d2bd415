// The pixel work of the preparation, by hand: area averaging, turning by
// EXIF orientation, thumbnails. Runs on every system the tool is built for.
#include <gtest/gtest.h>

#include "authoring/photo_fixtures.h"
#include "authoring/prepare.h"
#include "authoring/raster.h"
#include "authoring/thumbnail.h"

namespace {

using namespace gs::authoring;
using namespace gs::authoring_test;

// Area averaging by hand: a 3 x 1 row of 0, 90, 180 into 2 pixels gives
// (0 + 90/2) / 1.5 = 30 and (90/2 + 180) / 1.5 = 150; a 4 x 2 block into
// 2 x 1 is the mean of each 2 x 2 square.
TEST(Shrink, EachPixelIsTheAreaWeightedMean) {
  Raster row;
  row.width = 3;
  row.height = 1;
  row.rgba = {0, 0, 0, 255, 90, 90, 90, 255, 180, 180, 180, 255};
  const Raster two = Shrink(row, 2, 1);
  EXPECT_EQ(At(two, 0, 0), 0x1E1E1Eu);
  EXPECT_EQ(At(two, 1, 0), 0x969696u);

  Raster block;
  block.width = 4;
  block.height = 2;
  block.rgba = {10, 0, 0, 255, 20, 0, 0, 255, 100, 0, 0, 255, 0, 0, 0, 255,
                30, 0, 0, 255, 40, 0, 0, 255, 0, 0, 0, 255, 0, 4, 0, 255};
  const Raster half = Shrink(block, 2, 1);
  EXPECT_EQ(At(half, 0, 0), 0x190000u) << "(10 + 20 + 30 + 40) / 4 = 25";
  EXPECT_EQ(At(half, 1, 0), 0x190100u) << "(100 + 0 + 0 + 0) / 4 = 25, green 4 / 4 = 1";
}

// Transparent pixels lend no colour to their neighbours.
TEST(Shrink, TransparentPixelsLendNoColour) {
  Raster r;
  r.width = 2;
  r.height = 1;
  r.alpha = true;
  r.rgba = {200, 0, 0, 255, 0, 0, 255, 0};
  const Raster one = Shrink(r, 1, 1);
  EXPECT_EQ(At(one, 0, 0), 0xC80000u);
  EXPECT_EQ(one.rgba[3], 128);
}

// Each orientation of a 2 x 1 picture (A left of B), turned upright: 2 and
// 4 mirror, 3 turns half round, 5 to 8 stand it on end.
TEST(Upright, EachOrientation) {
  struct Case {
    int orientation, width, height;
    std::uint32_t first, second;  // (0, 0), then (1, 0) or (0, 1)
  };
  const std::uint32_t a = 0x0A0A0A, b = 0x0B0B0B;
  for (const Case& c : {Case{1, 2, 1, a, b}, Case{2, 2, 1, b, a}, Case{3, 2, 1, b, a}, Case{4, 2, 1, a, b},
                        Case{5, 1, 2, a, b}, Case{6, 1, 2, a, b}, Case{7, 1, 2, b, a}, Case{8, 1, 2, b, a}}) {
    Raster r;
    r.width = 2;
    r.height = 1;
    r.rgba = {10, 10, 10, 255, 11, 11, 11, 255};
    r.orientation = c.orientation;
    const Raster u = Upright(r);
    ASSERT_EQ(u.width, c.width) << c.orientation;
    ASSERT_EQ(u.height, c.height) << c.orientation;
    EXPECT_EQ(At(u, 0, 0), c.first) << c.orientation;
    EXPECT_EQ(c.width == 2 ? At(u, 1, 0) : At(u, 0, 1), c.second) << c.orientation;
  }
}
// A thumbnail of a sideways 800 x 600 JPEG in a 160 x 160 box: upright
// 600 x 800, so 120 x 160, red on top; its own size is told too.
TEST(Thumbnail, FitsTheBoxUprightAndTellsTheSize) {
  const Bytes photo = WithOrientation(Jpeg(Halves(800, 600, 0xFF0000, 0x0000FF)), 6);
  const Thumbnail t = DecodeThumbnail(photo, "JPG", 160, 160);
  EXPECT_EQ(t.width, 600);
  EXPECT_EQ(t.height, 800);
  ASSERT_EQ(t.pixels.Width(), 120);
  ASSERT_EQ(t.pixels.Height(), 160);
  EXPECT_GT(gs::gfx::RedOf(t.pixels.At(60, 20)), 240u);
  EXPECT_GT(gs::gfx::BlueOf(t.pixels.At(60, 140)), 240u);
  EXPECT_THROW(DecodeThumbnail(Bytes{1, 2, 3}, "heic", 160, 160), PictureError);
}

// A progressive JPEG read at a reduced scale keeps of each block only the
// coefficients that scale's transform reads (and whether the others are
// nonzero): the pixels are libjpeg's own, bit for bit, at every scale, for
// each chroma layout (whose chroma is scaled otherwise than its brightness,
// and whose bands of block rows differ in height), with and without
// restart markers.
TEST(ProgressiveJpeg, EveryScaleGivesLibjpegsOwnPixels) {
  const int w = 203, h = 157;
  const Raster picture = Detailed(w, h);
  for (const auto& [layout, restart] : {std::pair{"1x1", 0}, std::pair{"2x2", 0}, std::pair{"2x1", 3},
                                        std::pair{"1x2", 0}, std::pair{"4x1", 0}, std::pair{"3x2", 1},
                                        std::pair{"grey", 0}}) {
    const Bytes jpeg = ProgressiveJpeg(picture, layout, restart);
    for (int scale = 1; scale <= 8; ++scale) {
      const Raster expected = PlainJpegDecode(jpeg, scale);
      // The box of that scale's size makes the decoder choose it.
      const Raster got = DecodeRaster(jpeg, Format::Jpeg, (w * scale + 7) / 8, (h * scale + 7) / 8);
      ASSERT_EQ(got.width, expected.width) << layout << " at " << scale << "/8";
      ASSERT_EQ(got.height, expected.height) << layout << " at " << scale << "/8";
      EXPECT_TRUE(got.rgba == expected.rgba) << layout << " at " << scale << "/8";
    }
  }
}

}  // namespace

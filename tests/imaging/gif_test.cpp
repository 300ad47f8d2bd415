/*
 * Checks how a GIF becomes a Picture: its colours, alpha and size, and the refusal of damaged
 * input. Small files are built in memory from GifFrame and GifFile, so the expected pixels follow
 * from the indexes written; two stored files add a check that does not rest on those builders.
 * Colours and alpha are compared separately, since a pixel outside the frame has alpha 0 whatever
 * its colour. BadFiles supplies the GifDamage cases, each of which must end in a DecodeError.
 */
#include <gtest/gtest.h>

#include "imaging/builders.h"
#include "imaging/gif.h"
#include "imaging/test_support.h"

namespace gs::imaging::test {
namespace {

constexpr gfx::Pixel kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// A 5 x 4 screen whose first frame is 2 x 2 at (2, 1) with colour 1
// transparent; a second, full frame must not show.
Bytes FramedGif(bool with_second = true) {
  GifFrame first{.left = 2, .top = 1, .width = 2, .height = 2, .transparent = 1, .indexes = {0, 1, 2, 3}};
  // Filled with index 3, so if this frame were drawn the whole screen would turn white and opaque.
  GifFrame second{.width = 5, .height = 4, .indexes = Bytes(20, 3)};
  std::vector<GifFrame> frames = {first};
  if (with_second) frames.push_back(second);
  return GifFile(5, 4, {kRed, kGreen, kBlue, kWhite}, frames);
}

TEST(Gif, FirstFrameOnItsScreenWithTransparency) {
  const Picture p = DecodePicture("gif", FramedGif());
  ASSERT_EQ(p.Width(), 5);
  ASSERT_EQ(p.Height(), 4);
  EXPECT_EQ(p.At(2, 1), kRed);
  EXPECT_EQ(p.At(2, 2), kBlue);
  EXPECT_EQ(p.At(3, 2), kWhite);
  // Index 1 falls on (3, 1), so that pixel is clear inside the frame, just like the screen around
  // it.
  EXPECT_TRUE(AlphaIs(p, {{0, 0, 0, 0, 0}, {0, 0, 255, 0, 0}, {0, 0, 255, 255, 0}, {0, 0, 0, 0, 0}}));
}

TEST(Gif, InterlacedRowsWithLocalColourTable) {
  // Ten rows of one pixel; row y shows local colour y % 4.
  const std::vector<int> file_order = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  // The global table given to GifFile below shares no colour with this one, so using the wrong
  // table fails the comparison.
  GifFrame f{.width = 1, .height = 10, .interlaced = true, .local_colours = {kRed, kGreen, kBlue, kWhite}};
  // This gives 0, 0, 0, 2, 2, 1, 3, 1, 3, 1; rows placed in file order would show red in row 1
  // where green is due.
  for (int y : file_order) f.indexes.push_back(static_cast<std::uint8_t>(y % 4));
  const Picture p = DecodePicture("gif", GifFile(1, 10, {0x010101, 0x020202}, {f}));
  const gfx::Pixel colour[4] = {kRed, kGreen, kBlue, kWhite};
  Rows expected;
  for (int y = 0; y < 10; ++y) expected.push_back({colour[y % 4]});
  EXPECT_TRUE(PixelsAre(p.pixels, expected));
  EXPECT_TRUE(p.Opaque());
}

TEST(Gif, FrameReachingPastTheScreenGrowsThePicture) {
  // Columns 1 and 2 on a screen 2 wide: the picture must widen to 1 + 2 = 3, and column 0, which
  // no frame covers, stays clear.
  GifFrame f{.left = 1, .top = 0, .width = 2, .height = 1, .indexes = {1, 1}};
  const Picture p = DecodePicture("gif", GifFile(2, 1, {kRed, kGreen}, {f}));
  ASSERT_EQ(p.Width(), 3);
  ASSERT_EQ(p.Height(), 1);
  EXPECT_EQ(p.At(1, 0), kGreen);
  EXPECT_EQ(p.At(2, 0), kGreen);
  EXPECT_TRUE(AlphaIs(p, {{0, 255, 255}}));
}

TEST(Gif, DecodesFilesOfAnotherEncoder) {
  // 5 x 12, interlaced, by ImageMagick: pixel (x, y) is colour (y + (x >= 3)) % 4.
  const gfx::Pixel colours[4] = {kRed, kGreen, kBlue, 0xFFFF00};
  Rows rows;
  for (int y = 0; y < 12; ++y) {
    rows.emplace_back();
    for (int x = 0; x < 5; ++x) rows.back().push_back(colours[(y + (x >= 3)) % 4]);
  }
  const Picture interlaced = DecodePicture("gif", DataFile("interlaced.gif"));
  EXPECT_TRUE(PixelsAre(interlaced.pixels, rows));
  EXPECT_TRUE(interlaced.Opaque());

  // 4 x 3: blue made transparent where (x + y) % 3 == 0, else red or green.
  const Picture t = DecodePicture("gif", DataFile("transparent.gif"));
  ASSERT_EQ(t.Width(), 4);
  ASSERT_EQ(t.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      if ((x + y) % 3 == 0) {
        EXPECT_TRUE(t.Transparent(x, y)) << x << "," << y;
      } else {
        EXPECT_EQ(t.Alpha(x, y), 255) << x << "," << y;
        EXPECT_EQ(t.pixels.At(x, y), (x + y) % 2 ? kGreen : kRed) << x << "," << y;
      }
    }
}

// GifFile writes frames in order and stores no frame count or total length, so both files hold the
// same bytes up to that point.
TEST(Gif, RefusesCopiesCutInsideTheFirstFrame) {
  // The file without the second frame, less its trailer byte, is where the
  // first frame's data ends.
  ExpectPrefixesRejected("gif", FramedGif(), FramedGif(false).size() - 1);
}

std::vector<NamedBytes> BadFiles() {
  std::vector<NamedBytes> bad;
  GifFrame one{.width = 1, .height = 1, .indexes = {0}};
  bad.push_back({"NoColourTable", GifFile(1, 1, {}, {one})});
  // Index 3 is still a valid code at the minimum code size of 2, so the LZW data is sound and the
  // two-entry table is what it oversteps.
  GifFrame past{.width = 1, .height = 1, .indexes = {3}};
  bad.push_back({"IndexPastColourTable", GifFile(1, 1, {kRed, kGreen}, {past})});
  bad.push_back({"NoFrame", GifFile(1, 1, {kRed, kGreen}, {})});
  // The frame stays 1 x 1, so the refusal has to come from the screen size.
  bad.push_back({"ScreenTooLarge", GifFile(20000, 1, {kRed, kGreen}, {one})});
  GifFrame empty{.width = 0, .height = 1, .indexes = {}};
  bad.push_back({"EmptyFrame", GifFile(1, 1, {kRed, kGreen}, {empty})});
  Bytes signature = GifFile(1, 1, {kRed, kGreen}, {one});
  signature[0] = 'J';
  bad.push_back({"WrongSignature", signature});
  return bad;
}

class GifDamage : public ::testing::TestWithParam<NamedBytes> {};

TEST_P(GifDamage, IsRefused) { EXPECT_THROW(DecodePicture("gif", GetParam().bytes), DecodeError); }

INSTANTIATE_TEST_SUITE_P(Gif, GifDamage, ::testing::ValuesIn(BadFiles()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace gs::imaging::test

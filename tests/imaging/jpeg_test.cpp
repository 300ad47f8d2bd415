#include <gtest/gtest.h>

#include <cstdlib>

#include "imaging/jpeg.h"
#include "imaging/test_support.h"

namespace gs::imaging::test {
namespace {

// The files are 16 x 16 at quality 95 without chroma subsampling; lossy
// coding keeps each colour within a few levels away from the block edges.
constexpr int kTolerance = 6;

::testing::AssertionResult Near(gfx::Pixel got, gfx::Pixel want) {
  const int d[3] = {int(gfx::RedOf(got)) - int(gfx::RedOf(want)), int(gfx::GreenOf(got)) - int(gfx::GreenOf(want)),
                    int(gfx::BlueOf(got)) - int(gfx::BlueOf(want))};
  for (int v : d)
    if (std::abs(v) > kTolerance)
      return ::testing::AssertionFailure() << std::hex << got << " is not near " << want;
  if ((got >> 24) != 0) return ::testing::AssertionFailure() << std::hex << got << " has a fourth byte";
  return ::testing::AssertionSuccess();
}

class JpegColour : public ::testing::TestWithParam<const char*> {};

TEST_P(JpegColour, QuadrantsKeepTheirColours) {
  // Red top left, green top right, blue bottom left, white bottom right.
  const Picture p = DecodePicture("jpg", DataFile(GetParam()));
  ASSERT_EQ(p.Width(), 16);
  ASSERT_EQ(p.Height(), 16);
  EXPECT_TRUE(p.Opaque());
  for (int y : {2, 5}) {
    for (int x : {2, 5}) {
      EXPECT_TRUE(Near(p.pixels.At(x, y), 0xFF0000));
      EXPECT_TRUE(Near(p.pixels.At(x + 8, y), 0x00FF00));
      EXPECT_TRUE(Near(p.pixels.At(x, y + 8), 0x0000FF));
      EXPECT_TRUE(Near(p.pixels.At(x + 8, y + 8), 0xFFFFFF));
    }
  }
}

TEST_P(JpegColour, RefusesEveryCutShortCopy) { ExpectPrefixesRejected("jpeg", DataFile(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegColour, ::testing::Values("baseline.jpg", "progressive.jpg"),
                         [](const auto& p) { return std::string(p.param).substr(0, std::string(p.param).find('.')); });

TEST(Jpeg, GreyscaleBecomesEqualChannels) {
  // Left half grey 64, right half grey 192.
  const Picture p = DecodePicture("JPG", DataFile("grey.jpg"));
  ASSERT_EQ(p.Width(), 16);
  for (int y = 0; y < 16; y += 5) {
    EXPECT_TRUE(Near(p.pixels.At(3, y), 0x404040));
    EXPECT_TRUE(Near(p.pixels.At(12, y), 0xC0C0C0));
    const gfx::Pixel v = p.pixels.At(3, y);
    EXPECT_EQ(gfx::RedOf(v), gfx::GreenOf(v));
    EXPECT_EQ(gfx::GreenOf(v), gfx::BlueOf(v));
  }
  ExpectPrefixesRejected("jpg", DataFile("grey.jpg"));
}

// Start-of-frame height and width patched in the baseline file.
std::vector<std::uint8_t> WithFrameSize(unsigned width, unsigned height) {
  std::vector<std::uint8_t> b = DataFile("baseline.jpg");
  for (std::size_t i = 0; i + 8 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xC0) {
      b[i + 5] = static_cast<std::uint8_t>(height >> 8);
      b[i + 6] = static_cast<std::uint8_t>(height);
      b[i + 7] = static_cast<std::uint8_t>(width >> 8);
      b[i + 8] = static_cast<std::uint8_t>(width);
      return b;
    }
  ADD_FAILURE() << "no start-of-frame marker";
  return b;
}

TEST(Jpeg, RefusesSizesOutOfRangeAndDataThatDoesNotCoverThePicture) {
  EXPECT_NO_THROW(DecodePicture("jpg", WithFrameSize(16, 16)));
  EXPECT_THROW(DecodePicture("jpg", WithFrameSize(0, 16)), DecodeError);
  EXPECT_THROW(DecodePicture("jpg", WithFrameSize(16384, 16385)), DecodeError);
  EXPECT_THROW(DecodePicture("jpg", WithFrameSize(20000, 20000)), DecodeError);
  // Legal size, but the data covers only 16 x 16 of it.
  EXPECT_THROW(DecodePicture("jpg", WithFrameSize(16000, 16000)), DecodeError);
}

// The 32 x 16 files are stored with red, green / blue, white quadrants of
// 16 x 8; turned as their EXIF orientation says, the quadrants of the result
// (top left, top right, bottom left, bottom right) hold these colours.
struct OrientationCase {
  const char* file;
  int orientation;
  int width, height;
  gfx::Pixel top_left, top_right, bottom_left, bottom_right;
};

void PrintTo(const OrientationCase& c, std::ostream* os) { *os << c.file; }

constexpr gfx::Pixel kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

::testing::AssertionResult QuadrantsAre(const gfx::Bitmap& b, gfx::Pixel tl, gfx::Pixel tr, gfx::Pixel bl,
                                        gfx::Pixel br) {
  const int w = b.Width(), h = b.Height();
  const gfx::Pixel want[4] = {tl, tr, bl, br};
  for (int q = 0; q < 4; ++q) {
    const int x = (q % 2) * w / 2 + w / 4, y = (q / 2) * h / 2 + h / 4;
    auto r = Near(b.At(x, y), want[q]);
    if (!r) return r << " at (" << x << "," << y << ")";
  }
  return ::testing::AssertionSuccess();
}

class JpegOrientationTest : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(JpegOrientationTest, TurnsThePictureAsTheExifBlockSays) {
  const OrientationCase& c = GetParam();
  const std::vector<std::uint8_t> bytes = DataFile(c.file);
  EXPECT_EQ(JpegOrientation(bytes), c.orientation);
  const Picture p = DecodePicture("jpg", bytes);
  ASSERT_EQ(p.Width(), c.width);
  ASSERT_EQ(p.Height(), c.height);
  EXPECT_TRUE(QuadrantsAre(p.pixels, c.top_left, c.top_right, c.bottom_left, c.bottom_right));
}

// Even orientations are written big-endian ("MM"), odd ones little-endian.
INSTANTIATE_TEST_SUITE_P(
    Jpeg, JpegOrientationTest,
    ::testing::Values(
        OrientationCase{"baseline.jpg", 1, 16, 16, kRed, kGreen, kBlue, kWhite},
        OrientationCase{"orientation1.jpg", 1, 32, 16, kRed, kGreen, kBlue, kWhite},
        OrientationCase{"orientation2.jpg", 2, 32, 16, kGreen, kRed, kWhite, kBlue},    // mirrored
        OrientationCase{"orientation3.jpg", 3, 32, 16, kWhite, kBlue, kGreen, kRed},    // half turn
        OrientationCase{"orientation4.jpg", 4, 32, 16, kBlue, kWhite, kRed, kGreen},    // upside down
        OrientationCase{"orientation5.jpg", 5, 16, 32, kRed, kBlue, kGreen, kWhite},    // transposed
        OrientationCase{"orientation6.jpg", 6, 16, 32, kBlue, kRed, kWhite, kGreen},    // quarter clockwise
        OrientationCase{"orientation7.jpg", 7, 16, 32, kWhite, kGreen, kBlue, kRed},    // other diagonal
        OrientationCase{"orientation8.jpg", 8, 16, 32, kGreen, kWhite, kRed, kBlue}));  // quarter anticlockwise

TEST(Jpeg, DamagedExifBlocksLeaveThePictureAsStored) {
  // orientation6.jpg: APP1 at 2, its length at 4, "Exif" at 6, the TIFF
  // block ("MM") at 12, its directory offset at 16, the directory at 20
  // (entry count, then the orientation entry at 34: type at 36, count at
  // 38, value at 42).
  const std::vector<std::uint8_t> good = DataFile("orientation6.jpg");
  ASSERT_EQ(JpegOrientation(good), 6);
  struct Patch {
    std::size_t at;
    std::vector<std::uint8_t> bytes;
  };
  const Patch patches[] = {
      {12, {'X', 'M'}},             // unknown byte order
      {14, {0, 41}},                // not TIFF
      {16, {0xFF, 0xFF, 0xFF, 0xF0}},  // directory past the block
      {16, {0, 0, 0, 0x20}},        // directory at the block's last bytes
      {20, {0, 1}},                 // one entry: the orientation is not among them
      {36, {0, 4}},                 // LONG, not SHORT
      {38, {0, 0, 0, 2}},           // two values
      {42, {0, 9}},                 // no such orientation
      {42, {0, 0}},
  };
  for (const Patch& patch : patches) {
    std::vector<std::uint8_t> b = good;
    std::copy(patch.bytes.begin(), patch.bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(patch.at));
    EXPECT_EQ(JpegOrientation(b), 1) << "patch at " << patch.at;
    const Picture p = DecodePicture("jpg", b);
    EXPECT_EQ(p.Width(), 32) << "patch at " << patch.at;
  }
  // A segment length reaching past the file, and files cut anywhere in or
  // before the block: no orientation is read from outside the bytes.
  std::vector<std::uint8_t> b = good;
  b[4] = 0xFF;
  EXPECT_EQ(JpegOrientation(b), 1);
  // The segment is 2 + 46 bytes from offset 2.
  for (std::size_t n = 0; n < 50; ++n) EXPECT_EQ(JpegOrientation(std::span(good.data(), n)), 1) << n;
  EXPECT_EQ(JpegOrientation(std::span(good.data(), 50)), 6);
}

TEST(Jpeg, CutShortTurnedFilesAreRefused) { ExpectPrefixesRejected("jpg", DataFile("orientation6.jpg")); }

// Four-colour files of the same quadrants: inks stored inverted with
// Adobe's marker (as CMYK, and as YCCK by ImageMagick) and plain without.
class JpegFourColour : public ::testing::TestWithParam<const char*> {};

TEST_P(JpegFourColour, ShowsTheQuadrantsInRgb) {
  const Picture p = DecodePicture("jpg", DataFile(GetParam()));
  ASSERT_EQ(p.Width(), 32);
  ASSERT_EQ(p.Height(), 16);
  EXPECT_TRUE(QuadrantsAre(p.pixels, kRed, kGreen, kBlue, kWhite));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(p.pixels.At(x, y) >> 24, 0u) << x << "," << y;
}

TEST_P(JpegFourColour, RefusesEveryCutShortCopy) { ExpectPrefixesRejected("jpg", DataFile(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegFourColour, ::testing::Values("cmyk_adobe.jpg", "ycck.jpg", "cmyk_plain.jpg"),
                         [](const auto& p) { return std::string(p.param).substr(0, std::string(p.param).find('.')); });

// large.jpg is 64 x 32 with the same quadrants.
struct ScaleCase {
  ShownSize shown;
  int width, height;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.shown.width << "x" << c.shown.height; }

class JpegShownSize : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(JpegShownSize, DecodesAtTheSmallestScaleCoveringIt) {
  const ScaleCase& c = GetParam();
  const Picture p = DecodePicture("jpg", DataFile("large.jpg"), {}, c.shown);
  ASSERT_EQ(p.Width(), c.width);
  ASSERT_EQ(p.Height(), c.height);
  EXPECT_TRUE(QuadrantsAre(p.pixels, kRed, kGreen, kBlue, kWhite));
  // Fitting is worked out from the picture's own size whatever was kept.
  EXPECT_EQ(p.NaturalWidth(), 64);
  EXPECT_EQ(p.NaturalHeight(), 32);
}

INSTANTIATE_TEST_SUITE_P(
    Jpeg, JpegShownSize,
    ::testing::Values(ScaleCase{{}, 64, 32}, ScaleCase{{64, 32}, 64, 32}, ScaleCase{{57, 16}, 64, 32},
                      ScaleCase{{56, 28}, 56, 28}, ScaleCase{{33, 16}, 40, 20}, ScaleCase{{32, 16}, 32, 16},
                      ScaleCase{{17, 8}, 24, 12}, ScaleCase{{16, 9}, 24, 12}, ScaleCase{{16, 8}, 16, 8},
                      ScaleCase{{9, 1}, 16, 8}, ScaleCase{{8, 4}, 8, 4}, ScaleCase{{1, 1}, 8, 4},
                      ScaleCase{{100, 100}, 64, 32}, ScaleCase{{0, 8}, 64, 32}, ScaleCase{{-8, 4}, 64, 32}));

TEST(Jpeg, TurnedPicturesTakeTheShownSizeAfterTurning) {
  // 32 x 16 stored, 16 x 32 shown: 8 x 16 is a half; 8 x 8 would be a
  // half of the stored picture if the sides were not swapped first.
  const std::vector<std::uint8_t> b = DataFile("orientation6.jpg");
  const Picture half = DecodePicture("jpg", b, {}, {8, 16});
  EXPECT_EQ(half.Width(), 8);
  EXPECT_EQ(half.Height(), 16);
  EXPECT_TRUE(QuadrantsAre(half.pixels, kBlue, kRed, kWhite, kGreen));
  EXPECT_EQ(half.NaturalWidth(), 16);
  EXPECT_EQ(half.NaturalHeight(), 32);
  // One more pixel across needs 5/8 of the stored 16 rows: 10 x 20 shown.
  const Picture more = DecodePicture("jpg", b, {}, {9, 16});
  EXPECT_EQ(more.Width(), 10);
  EXPECT_EQ(more.Height(), 20);
}

TEST(Jpeg, RefusesOtherBytes) {
  EXPECT_THROW(DecodePicture("jpg", std::vector<std::uint8_t>{'B', 'M', 0, 0}), DecodeError);
  EXPECT_THROW(DecodePicture("jpg", std::vector<std::uint8_t>{}), DecodeError);
}

}  // namespace
}  // namespace gs::imaging::test

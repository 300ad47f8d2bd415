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

TEST(Jpeg, RefusesOtherBytes) {
  EXPECT_THROW(DecodePicture("jpg", std::vector<std::uint8_t>{'B', 'M', 0, 0}), DecodeError);
  EXPECT_THROW(DecodePicture("jpg", std::vector<std::uint8_t>{}), DecodeError);
}

}  // namespace
}  // namespace gs::imaging::test

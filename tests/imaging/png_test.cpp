#include <gtest/gtest.h>

#include <string>

#include "imaging/png.h"
#include "imaging/test_support.h"

namespace gs::imaging::test {
namespace {

// Opacity rows; empty for a picture without transparency.
using AlphaRows = std::vector<std::vector<int>>;

struct PngCase {
  const char* file;
  Rows pixels;
  AlphaRows alpha;
};

void PrintTo(const PngCase& c, std::ostream* os) { *os << c.file; }

constexpr gfx::Pixel R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0x000000;

// The 4 x 2 colours most files hold.
const Rows kColours = {{R, G, B, W}, {K, 0x804020, 0xFFFF00, 0x123456}};
// The same with black in the transparent place.
const Rows kPaletteColours = {{R, G, K, W}, {K, 0x804020, 0xFFFF00, 0x123456}};
// Sixteen-bit channels 0x1234 0x12FF 0xABCD / 0xFFFF 0 0x8080 / 0x0180
// 0xFE7F 0x5555 / 0 0 0, each v rounded to v / 257: 18.1, 18.9, 171.1 /
// 255, 0, 128 / 1.5 (down: 384 / 257 = 1.494), 253.5 (up: 253.506), 85.
const Rows kColours16 = {{0x1213AB, 0xFF0080}, {0x01FE55, K}};

class PngDecoding : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngDecoding, GivesTheStoredColoursAndOpacity) {
  const PngCase& c = GetParam();
  const Picture p = DecodePicture("png", DataFile(c.file));
  EXPECT_TRUE(PixelsAre(p.pixels, c.pixels));
  if (c.alpha.empty()) {
    EXPECT_TRUE(p.Opaque());
  } else {
    ASSERT_FALSE(p.Opaque());
    EXPECT_TRUE(AlphaIs(p, c.alpha));
  }
}

TEST_P(PngDecoding, RefusesEveryCutShortCopy) { ExpectPrefixesRejected("png", DataFile(GetParam().file)); }

INSTANTIATE_TEST_SUITE_P(
    Png, PngDecoding,
    ::testing::Values(
        // Small greys are spread over 0..255: 1 bit to 0 and 255, 2 bits to
        // steps of 85, 4 bits to steps of 17.
        PngCase{"gray1.png", {{K, W, K, W}, {W, W, K, K}}, {}},
        PngCase{"gray2.png", {{K, 0x555555, 0xAAAAAA, W}, {W, 0xAAAAAA, 0x555555, K}}, {}},
        PngCase{"gray4.png", {{0x111111, 0x333333, 0x777777, 0xEEEEEE}, {W, K, 0x888888, 0x222222}}, {}},
        PngCase{"gray8.png", {{0x121212, 0x343434, 0x565656, 0x787878}, {0x9A9A9A, 0xBCBCBC, 0xDEDEDE, 0xF1F1F1}}, {}},
        // 0x1234 0x12FF 0xABCD 0xFFFF / 0 0x8080 0x0180 0xFE7F, as above.
        PngCase{"gray16.png", {{0x121212, 0x131313, 0xABABAB, W}, {K, 0x808080, 0x010101, 0xFEFEFE}}, {}},
        PngCase{"rgb8.png", kColours, {}},
        PngCase{"rgb16.png", kColours16, {}},
        PngCase{"rgba8.png", kColours, {{255, 128, 0, 255}, {255, 64, 255, 200}}},
        // Opacity 0xFFFF 0x8080 / 0 0x12FF.
        PngCase{"rgba16.png", kColours16, {{255, 128}, {0, 19}}},
        PngCase{"gray_alpha8.png",
                {{0x121212, 0x343434, 0x565656, 0x787878}, {0x9A9A9A, 0xBCBCBC, 0xDEDEDE, 0xF1F1F1}},
                {{255, 128, 0, 255}, {1, 254, 255, 64}}},
        // Grey 0x1234 0x12FF / 0xABCD 0xFFFF, opacity 0xFFFF 0x8080 / 0 0x0180.
        PngCase{"gray_alpha16.png", {{0x121212, 0x131313}, {0xABABAB, W}}, {{255, 128}, {0, 1}}},
        // Palettes whose tRNS chunk gives entries full, half, 200/255 and no
        // opacity; the transparent entry is black.
        PngCase{"palette1.png", {{R, K, R, R}, {K, K, R, K}}, {{255, 0, 255, 255}, {0, 0, 255, 0}}},
        PngCase{"palette2.png", {{R, G, K, W}, {W, K, G, R}}, {{255, 128, 0, 255}, {255, 0, 128, 255}}},
        PngCase{"palette4.png", kPaletteColours, {{255, 128, 0, 255}, {255, 200, 255, 255}}},
        PngCase{"palette8.png", kPaletteColours, {{255, 128, 0, 255}, {255, 200, 255, 255}}},
        // tRNS naming one grey (0x34) or one colour (green) as transparent.
        PngCase{"gray_trns.png",
                {{0x121212, 0x343434, 0x565656, 0x343434}, {0x9A9A9A, 0x343434, 0xBCBCBC, W}},
                {{255, 0, 255, 0}, {255, 0, 255, 255}}},
        PngCase{"rgb_trns.png", {{R, G, B, G}, {0x010203, G, 0x090909, W}}, {{255, 0, 255, 0}, {255, 0, 255, 255}}}));

TEST(Png, InterlacedPassesFillEveryPixel) {
  // 10 x 9: colour (25x, 28y, 255 - 25x); opacity 0 on the diagonal x = y,
  // 128 on x + y = 9, else 255. The file also holds gamma and chromaticity
  // chunks, which leave the stored colours as they are.
  const Picture p = DecodePicture("png", DataFile("interlaced.png"));
  ASSERT_EQ(p.Width(), 10);
  ASSERT_EQ(p.Height(), 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(p.pixels.At(x, y), gfx::Rgb(25 * x, 28 * y, 255 - 25 * x)) << x << "," << y;
      EXPECT_EQ(p.Alpha(x, y), x == y ? 0 : x + y == 9 ? 128 : 255) << x << "," << y;
    }
  // A one-bit grey chequerboard, black where x + y is even.
  const Picture q = DecodePicture("png", DataFile("interlaced_gray1.png"));
  ASSERT_EQ(q.Width(), 10);
  ASSERT_EQ(q.Height(), 9);
  EXPECT_TRUE(q.Opaque());
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(q.pixels.At(x, y), (x + y) % 2 ? W : K) << x << "," << y;
  ExpectPrefixesRejected("png", DataFile("interlaced.png"));
  ExpectPrefixesRejected("png", DataFile("interlaced_gray1.png"));
}

std::uint32_t Crc(const std::uint8_t* data, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= data[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The 4 x 2 RGB file with its header's size replaced and the header's
// checksum made right again, so only the size is wrong.
std::vector<std::uint8_t> WithSize(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> b = DataFile("rgb8.png");
  Put32(b, 16, width);
  Put32(b, 20, height);
  Put32(b, 29, Crc(b.data() + 12, 17));  // type and 13 bytes of data
  return b;
}

TEST(Png, RefusesSizesOutOfRangeAndDataThatDoesNotCoverThePicture) {
  EXPECT_NO_THROW(DecodePicture("png", WithSize(4, 2)));
  EXPECT_THROW(DecodePicture("png", WithSize(0, 2)), DecodeError);
  EXPECT_THROW(DecodePicture("png", WithSize(16385, 2)), DecodeError);
  EXPECT_THROW(DecodePicture("png", WithSize(16384, 16385)), DecodeError);
  // Legal size, but the data covers only 4 x 2 of it.
  EXPECT_THROW(DecodePicture("png", WithSize(16384, 16384)), DecodeError);
  EXPECT_THROW(DecodePicture("png", WithSize(5, 2)), DecodeError);
}

TEST(Png, RefusesDamagedPixelData) {
  std::vector<std::uint8_t> b = DataFile("rgb8.png");
  ASSERT_GT(b.size(), 50u);
  // A byte inside the IDAT chunk (after signature 8, IHDR 25, IDAT length and type 8).
  b[45] ^= 0x5A;
  EXPECT_THROW(DecodePicture("png", b), DecodeError);
}

// 196 bytes whose text chunk states a length of 2,089,728,805: refused from
// the chunk lengths alone, before the library allocates that much for it.
TEST(Png, RefusesAChunkLongerThanTheRestOfTheFile) {
  try {
    DecodePicture("png", DataFile("text_past_end.png"));
    ADD_FAILURE() << "decoded";
  } catch (const DecodeError& e) {
    EXPECT_STREQ(e.what(), "damaged PNG file: a chunk is longer than the rest of the file");
  }
}

TEST(Png, RefusesOtherBytes) {
  EXPECT_THROW(DecodePicture("png", std::vector<std::uint8_t>{'B', 'M', 0, 0}), DecodeError);
  EXPECT_THROW(DecodePicture("png", DataFile("baseline.jpg")), DecodeError);
  EXPECT_THROW(DecodePicture("png", std::vector<std::uint8_t>{}), DecodeError);
}

}  // namespace
}  // namespace gs::imaging::test

/*
 * Checks the BMP reader and writer by describing small images as Dib values, letting BmpFile turn
 * them into file bytes and comparing the decoded pixels with rows written out by hand. One list of
 * valid layouts feeds two tests: one decodes each file whole, the other expects shortened copies
 * to be refused. A second list holds malformed files, which must end in DecodeError. The remaining
 * tests cover a file from another encoder, runs longer than a row, a round trip through the
 * encoder and reading just the bit depth.
 */
#include <gtest/gtest.h>

#include "imaging/bmp.h"
#include "imaging/builders.h"
#include "imaging/picture.h"
#include "imaging/test_support.h"

namespace gs::imaging::test {
namespace {

struct BmpCase {
  const char* name;
  Dib dib;
  // Top row first, whichever way the file stores its rows; a bottom-up Dib therefore lists its
  // bits in the opposite order.
  Rows expected;
};

// Test names and failure messages show the case name, not its bytes.
void PrintTo(const BmpCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

// Pixels that run-length data skips get this colour, not palette entry 0, which is 0x111111 in the
// skipping case below.
const gfx::Pixel kBlack = 0;

std::vector<BmpCase> Cases() {
  std::vector<BmpCase> cases;
  {
    Dib d{.width = 3, .height = 2, .bpp = 1, .palette = {0x010203, 0xFAFBFC}};
    d.bits = {0xA0, 0, 0, 0, 0x60, 0, 0, 0};  // bottom row 101, top row 011
    cases.push_back({"OneBitBottomUp", d, {{0x010203, 0xFAFBFC, 0xFAFBFC}, {0xFAFBFC, 0x010203, 0xFAFBFC}}});
  }
  {
    Dib d{.width = 3, .height = -2, .bpp = 4, .colours_used = 3, .palette = {0xFF0000, 0x00FF00, 0x0000FF}};
    // The high nibble is the left pixel: 0x21, 0x00 gives indices 2, 1, 0, and the last nibble is
    // unused. Each row is padded to four bytes.
    d.bits = {0x21, 0x00, 0, 0, 0x00, 0x20, 0, 0};
    cases.push_back({"FourBitTopDownShortTable", d, {{0x0000FF, 0x00FF00, 0xFF0000}, {0xFF0000, 0xFF0000, 0x0000FF}}});
  }
  {
    Dib d{.width = 2, .height = 1, .bpp = 8, .colours_used = 2, .palette = {0x123456, 0xABCDEF}};
    d.bits = {1, 0, 0, 0};
    cases.push_back({"EightBit", d, {{0xABCDEF, 0x123456}}});
  }
  {
    // 5-5-5: 31 of 31 is 255, 16 of 31 is 4080 / 31 rounded = 132.
    Dib d{.width = 3, .height = 1, .bpp = 16};
    // Little-endian words 0x7FFF, 0x7C00 and 0x0210; the last has green 16 and blue 16, hence 0x84
    // in both. Two pad bytes complete the row.
    d.bits = {0xFF, 0x7F, 0x00, 0x7C, 0x10, 0x02, 0, 0};
    cases.push_back({"SixteenBitDefault555", d, {{0xFFFFFF, 0xFF0000, 0x008484}}});
  }
  {
    // 5-6-5 through masks: green 32 of 63 is 8160 / 63 rounded = 130.
    Dib d{.width = 2, .height = 1, .bpp = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}};
    // The second word is 0x0400, which the green mask 0x07E0 turns into 32 once shifted down by
    // five bits.
    d.bits = {0x00, 0xF8, 0x00, 0x04};
    cases.push_back({"SixteenBit565Masks", d, {{0xFF0000, 0x008200}}});
  }
  {
    Dib d{.width = 3, .height = 2, .bpp = 24};
    // Bytes run blue, green, red, so 12, 11, 10 is 0x0A0B0C. Nine bytes of pixels need three of
    // padding to reach a multiple of four.
    d.bits = {12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0, 3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0};
    cases.push_back({"TwentyFourBitPaddedRows", d, {{0x010203, 0x040506, 0x070809}, {0x0A0B0C, 0x0D0E0F, 0x101112}}});
  }
  {
    Dib d{.width = 2, .height = -1, .bpp = 32};
    // The fourth byte is 0xEE in one pixel and 0 in the other; neither may affect the colour or
    // make the picture count as transparent.
    d.bits = {0x30, 0x20, 0x10, 0xEE, 0x60, 0x50, 0x40, 0x00};
    cases.push_back({"ThirtyTwoBitIgnoresFourthByte", d, {{0x102030, 0x405060}}});
  }
  {
    // Masks inside a 108-byte header, in an unusual order: the value
    // 0x33221100 has red 0x11, green 0x22, blue 0x33.
    Dib d{.header_size = 108, .width = 1, .height = 1, .bpp = 32, .compression = 3,
          .masks = {0x0000FF00, 0x00FF0000, 0xFF000000}};
    d.bits = {0x00, 0x11, 0x22, 0x33};
    cases.push_back({"ThirtyTwoBitMasksInV4Header", d, {{0x112233}}});
  }
  {
    Dib d{.header_size = 12, .width = 2, .height = 1, .bpp = 4};
    // A 12-byte header has no field for the number of colours, so the table holds all 16 entries
    // that four bits can address.
    d.palette.assign(16, 0);
    d.palette[0] = 0x0A0B0C;
    d.palette[1] = 0x102030;
    d.bits = {0x10, 0, 0, 0};
    cases.push_back({"CoreHeaderThreeByteTable", d, {{0x102030, 0x0A0B0C}}});
  }
  {
    Dib d{.width = 6, .height = 3, .bpp = 8, .compression = 1, .colours_used = 3,
          .palette = {0x111111, 0x222222, 0x333333}};
    d.bits = {3, 1, 0, 3, 2, 0, 2, 0,  // bottom row: run of 1s, three literals and a pad byte
              0, 0,                    // end of line
              0, 2, 2, 0, 2, 2, 0, 0,  // middle row: skip 2, run of 2s; the rest stays black
              6, 0, 0, 1};             // top row, end of bitmap
    cases.push_back({"Rle8RunsLiteralsSkips", d,
                     {{0x111111, 0x111111, 0x111111, 0x111111, 0x111111, 0x111111},
                      {kBlack, kBlack, 0x333333, 0x333333, kBlack, kBlack},
                      {0x222222, 0x222222, 0x222222, 0x333333, 0x111111, 0x333333}}});
  }
  {
    Dib d{.width = 5, .height = 2, .bpp = 4, .compression = 2, .colours_used = 2, .palette = {0xAA0000, 0x00BB00}};
    // A run's two nibbles alternate, so 5, 0x10 gives indices 1, 0, 1, 0, 1. The literals 0x01,
    // 0x10, 0x00 give 0, 1, 1, 0, 0 and leave the last nibble unused.
    d.bits = {5, 0x10, 0, 0,                 // bottom row: alternating run, end of line
              0, 5, 0x01, 0x10, 0x00, 0,     // top row: five literal nibbles in three bytes and a pad
              0, 1};
    cases.push_back({"Rle4RunsAndPaddedLiterals", d,
                     {{0xAA0000, 0x00BB00, 0x00BB00, 0xAA0000, 0xAA0000},
                      {0x00BB00, 0xAA0000, 0x00BB00, 0xAA0000, 0x00BB00}}});
  }
  return cases;
}

class BmpVariants : public ::testing::TestWithParam<BmpCase> {};

TEST_P(BmpVariants, DecodesTheEncodedPixels) {
  const Bytes file = BmpFile(GetParam().dib);
  EXPECT_TRUE(IsBmp(file));
  const Picture picture = DecodePicture("bmp", file);
  EXPECT_TRUE(PixelsAre(picture.pixels, GetParam().expected));
  EXPECT_TRUE(picture.Opaque());
}

TEST_P(BmpVariants, RefusesEveryCutShortCopy) { ExpectPrefixesRejected("bmp", BmpFile(GetParam().dib)); }

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique,
// which binds the name given to each case.
INSTANTIATE_TEST_SUITE_P(Bmp, BmpVariants, ::testing::ValuesIn(Cases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Bmp, DecodesRunLengthFileOfAnotherEncoder) {
  // 7 x 5, written by ImageMagick with 8-bit run-length compression.
  const gfx::Pixel a = 0x0A141E, b = 0xC86432;
  const Rows row = {{a, a, a, b, b, b, kBlack}};
  // All five rows start out alike; only the middle one is then replaced.
  Rows expected(5, row[0]);
  expected[2] = {b, a, b, a, b, a, b};
  EXPECT_TRUE(PixelsAre(DecodeBmp(DataFile("rle8.bmp")), expected));
}

TEST(Bmp, RunsPastTheRightEdgeAreCut) {
  Dib d{.width = 2, .height = 1, .bpp = 8, .compression = 1, .colours_used = 2, .palette = {0x010101, 0x020202}};
  // A run of five in a row two pixels wide: two pixels are kept, three are dropped, and decoding
  // still reaches the end-of-bitmap code without an error.
  d.bits = {5, 1, 0, 1};
  EXPECT_TRUE(PixelsAre(DecodeBmp(BmpFile(d)), {{0x020202, 0x020202}}));
}

std::vector<NamedBytes> BadFiles() {
  std::vector<NamedBytes> bad;
  const Dib good{.width = 1, .height = 1, .bpp = 24, .bits = {1, 2, 3, 0}};
  // Works on a copy of good, so changes made for one entry don't leak into the next.
  auto with = [&](const char* name, auto change) {
    Dib d = good;
    change(d);
    bad.push_back({name, BmpFile(d)});
  };
  Bytes magic = BmpFile(good);
  magic[1] = 'X';
  bad.push_back({"WrongMagic", magic});
  Bytes offset = BmpFile(good);
  // Byte 10 is the low byte of the little-endian pixel offset, so the offset becomes at least 255,
  // beyond this tiny file.
  offset[10] = 0xFF;
  bad.push_back({"PixelOffsetPastEnd", offset});
  with("UnknownHeaderSize", [](Dib& d) { d.header_size = 64; });
  with("SevenBitsPerPixel", [](Dib& d) { d.bpp = 7; });
  with("JpegCompression", [](Dib& d) { d.compression = 4; });
  // The 16-entry table suits four bits, leaving the mismatch between compression and depth as the
  // reason to refuse.
  with("Rle8WithFourBits", [](Dib& d) { d.compression = 1; d.bpp = 4; d.palette.assign(16, 0); });
  with("TopDownRle", [](Dib& d) { d.compression = 1; d.bpp = 8; d.height = -1; d.colours_used = 1;
                                  d.palette = {0}; d.bits = {1, 0, 0, 1}; });
  with("MasksWithEightBits", [](Dib& d) { d.compression = 3; d.bpp = 8; });
  // Two entries allow indices 0 and 1, so 2 is the first one outside the table.
  with("IndexPastTable", [](Dib& d) { d.bpp = 8; d.colours_used = 2; d.palette = {0, 0}; d.bits = {2, 0, 0, 0}; });
  with("RleIndexPastTable", [](Dib& d) { d.bpp = 8; d.compression = 1; d.colours_used = 1; d.palette = {0};
                                         d.bits = {1, 1, 0, 1}; });
  // Eight bits can address 256 entries at most; the 300 declared here are really supplied, so the
  // file isn't merely short.
  with("TableTooLarge", [](Dib& d) { d.bpp = 8; d.colours_used = 300; d.palette.assign(300, 0); });
  with("ZeroWidth", [](Dib& d) { d.width = 0; });
  with("ZeroHeight", [](Dib& d) { d.height = 0; });
  // One more than the largest accepted side, 16384. The next entry applies the same limit to the
  // size of a negative height.
  with("TooWide", [](Dib& d) { d.width = 16385; });
  with("TooTallTopDown", [](Dib& d) { d.height = -16385; });
  // Within the limits but with no pixel data: refused before the 1 GiB buffer.
  with("HugeWithoutData", [](Dib& d) { d.width = 16384; d.height = 16384; d.bits.clear(); });
  return bad;
}

class BmpDamage : public ::testing::TestWithParam<NamedBytes> {};

TEST_P(BmpDamage, IsRefused) { EXPECT_THROW(DecodePicture("bmp", GetParam().bytes), DecodeError); }

INSTANTIATE_TEST_SUITE_P(Bmp, BmpDamage, ::testing::ValuesIn(BadFiles()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Bmp, EncodedFileDecodesToTheSamePixels) {
  gfx::Bitmap original(3, 2);
  // Every pixel gets its own colour, so swapped rows or columns would show, and the constant blue
  // of 7 exposes swapped channels. Three pixels take nine bytes, which also exercises row padding.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) original.At(x, y) = gfx::Rgb(10 * x, 20 * y, 7);
  EXPECT_EQ(DecodeBmp(EncodeBmp24(original)), original);
}

TEST(Bmp, BitDepthIsReadFromEitherHeaderLayout) {
  for (const std::uint32_t header : {12u, 40u, 124u})
    for (const unsigned bpp : {1u, 8u, 24u, 32u}) {
      // No palette or pixel data is set, so the depth has to come from the header alone. It sits
      // at byte 24 after a 12-byte header's start, but at byte 28 in the longer layouts.
      const Dib d{.header_size = header, .bpp = bpp};
      EXPECT_EQ(BmpBitDepth(BmpFile(d)), bpp) << header << "-byte header";
    }
}

TEST(Bmp, BitDepthOfAHeaderCutBeforeItIsRefused) {
  const Bytes file = BmpFile(Dib{});
  // The depth occupies bytes 28 and 29 here. A cut at 26 would be enough for the 12-byte layout
  // but not for this one, and a cut at 29 splits the field; 30 bytes are the first length that
  // holds it.
  for (const std::size_t cut : {std::size_t{26}, std::size_t{29}})
    EXPECT_THROW(BmpBitDepth(std::span(file.data(), cut)), DecodeError) << "cut at " << cut;
  EXPECT_EQ(BmpBitDepth(std::span(file.data(), 30)), 24u);
}

}  // namespace
}  // namespace gs::imaging::test

/*
 * Checks which image of an icon file is decoded and where its colours and alpha come from. Images
 * are written as a Dib with the bottom row first, IconImage adds the mask, and IcoFile packs them
 * behind a directory for DecodePicture to read. A set mask bit hides a pixel, unless a 32-bit
 * image carries alpha of its own. BadFiles supplies the IcoDamage cases, which must end in a
 * DecodeError.
 */
#include <gtest/gtest.h>

#include "imaging/builders.h"
#include "imaging/ico.h"
#include "imaging/test_support.h"

namespace gs::imaging::test {
namespace {

// An icon image: the colour rows, then the mask rows; the header's height
// counts both.
Bytes IconImage(Dib dib, const Bytes& mask) {
  // The Dib is a copy, so doubling its height leaves the caller's unchanged.
  dib.height *= 2;
  Append(dib.bits, mask);
  return dib.Data();
}

// 2 x 2, 24 bits; the mask hides the top-left and bottom-right pixels.
Bytes TwoByTwo() {
  Dib d{.width = 2, .height = 2, .bpp = 24};
  // Bytes run blue, green, red, and each 6-byte row is padded to 8. The first pixel, 30, 20, 10,
  // is therefore 0x0A141E at the bottom left.
  d.bits = {30, 20, 10, 60, 50, 40, 0, 0, 90, 80, 70, 120, 110, 100, 0, 0};
  // Mask rows also start at the bottom and take 4 bytes: 0x40 marks column 1 of the lower row,
  // 0x80 column 0 of the upper.
  return IconImage(d, {0x40, 0, 0, 0, 0x80, 0, 0, 0});
}

Bytes OneByOne() {
  Dib d{.width = 1, .height = 1, .bpp = 8, .colours_used = 1, .palette = {0xFFFFFF}};
  d.bits = {0, 0, 0, 0};
  return IconImage(d, {0, 0, 0, 0});
}

const Bytes kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};

TEST(Ico, TakesTheLargestImageWithItsMask) {
  // The smaller image comes first, so simply taking the first entry would fail.
  const Picture p = DecodePicture("ico", IcoFile({OneByOne(), TwoByTwo()}));
  EXPECT_TRUE(PixelsAre(p.pixels, {{0x46505A, 0x646E78}, {0x0A141E, 0x28323C}}));
  EXPECT_TRUE(AlphaIs(p, {{0, 255}, {255, 0}}));
  EXPECT_TRUE(p.Transparent(0, 0));
  EXPECT_FALSE(p.Transparent(1, 0));
}

TEST(Ico, OfTwoImagesOfOneSizeTakesTheOneWithMoreColours) {
  Dib few{.width = 1, .height = 1, .bpp = 4, .colours_used = 2, .palette = {0, 0x00FF00}};
  // The high half of 0x10 is the pixel, index 1, which is green.
  few.bits = {0x10, 0, 0, 0};
  Dib many{.width = 1, .height = 1, .bpp = 24};
  many.bits = {0xCC, 0x22, 0x11, 0};
  const Bytes a = IconImage(few, {0, 0, 0, 0}), b = IconImage(many, {0, 0, 0, 0});
  // Both orders are tried so that position in the file cannot decide the choice.
  for (const Bytes& file : {IcoFile({a, b}), IcoFile({b, a})})
    EXPECT_TRUE(PixelsAre(DecodePicture("ico", file).pixels, {{0x1122CC}}));
}

TEST(Ico, AlphaChannelOfThirtyTwoBitImagesWins) {
  Dib d{.width = 2, .height = 1, .bpp = 32};
  // The fourth bytes, 0 and 128, must come through as alpha; the mask hides nothing and would give
  // 255 twice.
  d.bits = {1, 2, 3, 0, 4, 5, 6, 128};
  const Picture p = DecodePicture("ico", IcoFile({IconImage(d, {0, 0, 0, 0})}));
  EXPECT_TRUE(PixelsAre(p.pixels, {{0x030201, 0x060504}}));
  EXPECT_TRUE(AlphaIs(p, {{0, 128}}));
}

TEST(Ico, ThirtyTwoBitImageWithEmptyAlphaUsesTheMask) {
  Dib d{.width = 2, .height = 1, .bpp = 32};
  // With every fourth byte 0 the image would vanish if they were taken as alpha, so the mask
  // decides and hides column 1.
  d.bits = {1, 2, 3, 0, 4, 5, 6, 0};
  const Picture p = DecodePicture("ico", IcoFile({IconImage(d, {0x40, 0, 0, 0})}));
  EXPECT_TRUE(AlphaIs(p, {{255, 0}}));
}

TEST(Ico, FullyCoveringMaskGivesAnOpaquePicture) {
  Dib d{.width = 1, .height = 1, .bpp = 4, .colours_used = 2, .palette = {0, 0x00FF00}};
  d.bits = {0x10, 0, 0, 0};
  const Picture p = DecodePicture("ico", IcoFile({IconImage(d, {0, 0, 0, 0})}));
  EXPECT_TRUE(PixelsAre(p.pixels, {{0x00FF00}}));
  EXPECT_TRUE(p.Opaque());
}

TEST(Ico, PngImagesArePassedOver) {
  const Picture p = DecodePicture("ico", IcoFile({kPng, OneByOne()}));
  EXPECT_TRUE(PixelsAre(p.pixels, {{0xFFFFFF}}));
  EXPECT_THROW(DecodePicture("ico", IcoFile({kPng})), UnsupportedPicture);
}

// The larger image lies last and its mask ends the file, so losing even one byte cuts into it.
TEST(Ico, RefusesEveryCutShortCopy) { ExpectPrefixesRejected("ico", IcoFile({OneByOne(), TwoByTwo()})); }

std::vector<NamedBytes> BadFiles() {
  std::vector<NamedBytes> bad;
  // Offsets count from the file start: a 6-byte header, then the directory entry, with the image
  // size at 6 + 8 and its offset at 6 + 12.
  auto patched = [](const char* name, std::size_t at, std::uint8_t value) {
    Bytes b = IcoFile({OneByOne()});
    b[at] = value;
    return NamedBytes{name, b};
  };
  bad.push_back(patched("ReservedNotZero", 0, 1));
  bad.push_back(patched("UnknownType", 2, 3));
  bad.push_back(patched("NoImages", 4, 0));
  // Changes the second byte of the offset, turning 22 into 0x7F16, or 32534, in a file of 74
  // bytes.
  bad.push_back(patched("ImageOffsetPastEnd", 6 + 13, 0x7F));
  // In the same way the size grows from 52 to 0x1034, or 4148.
  bad.push_back(patched("ImageSizePastEnd", 6 + 9, 0x10));
  Dib d{.width = 2, .height = 2, .bpp = 24};
  // Two full rows of 8 bytes, so the colours are complete and just the mask is absent.
  d.bits.assign(16, 0);
  bad.push_back({"MaskMissing", IcoFile({IconImage(d, {})})});
  Dib rle{.width = 1, .height = 1, .bpp = 8, .compression = 1, .colours_used = 1, .palette = {0}};
  // A run of one pixel and an end-of-bitmap mark: well-formed run-length data, so the compression
  // itself is the ground for refusal.
  rle.bits = {1, 0, 0, 1};
  bad.push_back({"RunLengthImage", IcoFile({IconImage(rle, {0, 0, 0, 0})})});
  Dib huge{.width = 20000, .height = 1, .bpp = 24};
  bad.push_back({"TooWide", IcoFile({IconImage(huge, {})})});
  return bad;
}

class IcoDamage : public ::testing::TestWithParam<NamedBytes> {};

TEST_P(IcoDamage, IsRefused) { EXPECT_THROW(DecodePicture("ico", GetParam().bytes), DecodeError); }

INSTANTIATE_TEST_SUITE_P(Ico, IcoDamage, ::testing::ValuesIn(BadFiles()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace gs::imaging::test

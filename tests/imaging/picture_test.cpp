#include <gtest/gtest.h>

#include <string>

#include "gfx/region.h"
#include "imaging/builders.h"
#include "imaging/picture.h"
#include "imaging/test_support.h"

namespace gs::imaging::test {
namespace {

struct ExtensionCase {
  const char* extension;
  bool picture;
  bool video;
};

// Test names and failure messages show the case name, not its bytes.
void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << '"' << c.extension << '"'; }

class Extensions : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(Extensions, AreRecognisedWithoutRegardToCase) {
  EXPECT_EQ(IsPictureExtension(GetParam().extension), GetParam().picture);
  EXPECT_EQ(IsVideoExtension(GetParam().extension), GetParam().video);
}

INSTANTIATE_TEST_SUITE_P(Picture, Extensions,
                         ::testing::Values(ExtensionCase{"bmp", true, false}, ExtensionCase{".BMP", true, false},
                                           ExtensionCase{"Ico", true, false}, ExtensionCase{".wmf", true, false},
                                           ExtensionCase{"EMF", true, false}, ExtensionCase{".jpg", true, false},
                                           ExtensionCase{"JPEG", true, false}, ExtensionCase{".Gif", true, false},
                                           ExtensionCase{".avi", false, true}, ExtensionCase{"MPEG", false, true},
                                           ExtensionCase{".mpg", false, true}, ExtensionCase{".png", true, false},
                                           ExtensionCase{"", false, false}, ExtensionCase{".", false, false},
                                           ExtensionCase{"jpgx", false, false}, ExtensionCase{"..bmp", false, false}));

const Dib kOnePixel{.width = 1, .height = 1, .bpp = 24, .bits = {0x33, 0x22, 0x11, 0}};

TEST(DecodePicture, ChoosesTheDecoderByExtension) {
  const Bytes bmp = BmpFile(kOnePixel);
  for (const char* e : {"bmp", ".BMP", "Bmp"}) EXPECT_EQ(DecodePicture(e, bmp).pixels.At(0, 0), 0x112233u) << e;
  EXPECT_EQ(DecodePicture(".JPEG", DataFile("grey.jpg")).Width(), 16);
  // Contents that do not match the extension are damage, not a reason to guess.
  EXPECT_THROW(DecodePicture("jpg", bmp), DecodeError);
  EXPECT_THROW(DecodePicture("gif", bmp), DecodeError);
  EXPECT_THROW(DecodePicture("ico", bmp), DecodeError);
  EXPECT_THROW(DecodePicture("png", bmp), DecodeError);
}

TEST(DecodePicture, ExtensionsWithoutDecoderAreUnsupported) {
  const Bytes bmp = BmpFile(kOnePixel);
  for (const char* e : {"tif", "", "avi", "wmf", ".EMF"}) EXPECT_THROW(DecodePicture(e, bmp), UnsupportedPicture) << e;
}

TEST(DecodePicture, MetafilesGoToTheHook) {
  std::vector<std::string> seen;
  std::size_t bytes_seen = 0;
  ShownSize shown_seen;
  const MetafileHook hook = [&](std::string_view extension, std::span<const std::uint8_t> bytes,
                                 ShownSize shown) {
    seen.emplace_back(extension);
    shown_seen = shown;
    bytes_seen = bytes.size();
    Picture p;
    p.pixels = gfx::Bitmap(2, 1);
    p.pixels.Fill(0x445566);
    p.alpha = {0, 255};
    return p;
  };
  const Bytes data(7, 0);
  const Picture p = DecodePicture(".WMF", data, hook);
  EXPECT_EQ(shown_seen.width, 0);
  DecodePicture("emf", data, hook, ShownSize{640, 480});
  EXPECT_EQ(seen, (std::vector<std::string>{"wmf", "emf"}));
  // The size the picture is shown at reaches the hook.
  EXPECT_EQ(shown_seen.width, 640);
  EXPECT_EQ(shown_seen.height, 480);
  EXPECT_EQ(bytes_seen, 7u);
  EXPECT_EQ(p.pixels.At(1, 0), 0x445566u);
  EXPECT_TRUE(p.Transparent(0, 0));
  // The hook is for metafiles only.
  EXPECT_EQ(DecodePicture("bmp", BmpFile(kOnePixel), hook).Width(), 1);
  EXPECT_EQ(seen.size(), 2u);
}

TEST(DecodePicture, HookResultsMustHoldTogether) {
  const MetafileHook wrong_mask = [](std::string_view, std::span<const std::uint8_t>, ShownSize) {
    Picture p;
    p.pixels = gfx::Bitmap(2, 2);
    p.alpha = {0, 255, 255};
    return p;
  };
  const MetafileHook empty = [](std::string_view, std::span<const std::uint8_t>, ShownSize) { return Picture{}; };
  const MetafileHook failing = [](std::string_view, std::span<const std::uint8_t>, ShownSize) -> Picture {
    throw DecodeError("the platform could not play the metafile");
  };
  EXPECT_THROW(DecodePicture("wmf", Bytes{}, wrong_mask), DecodeError);
  EXPECT_THROW(DecodePicture("wmf", Bytes{}, empty), DecodeError);
  EXPECT_THROW(DecodePicture("emf", Bytes{}, failing), DecodeError);
}

// Drawing: a 6 x 4 background of one colour and small pictures over it.
class DrawPictureTest : public ::testing::Test {
 protected:
  static constexpr gfx::Pixel kBack = 0x0000FF;
  static constexpr gfx::Pixel A = 0x111111, B = 0x222222, C = 0x333333, D = 0x444444;
  gfx::Bitmap target{6, 4};
  gfx::Canvas canvas{target};
  void SetUp() override { target.Fill(kBack); }

  static Picture TwoByTwo(std::vector<std::uint8_t> alpha = {}) {
    Picture p;
    p.pixels = gfx::Bitmap(2, 2);
    p.pixels.At(0, 0) = A;
    p.pixels.At(1, 0) = B;
    p.pixels.At(0, 1) = C;
    p.pixels.At(1, 1) = D;
    p.alpha = std::move(alpha);
    return p;
  }
};

// Enlarged from 2 to 4, the centres of the four destination pixels of an
// axis fall on source positions 0, 1/4, 3/4 and 1 (beyond the outer centres
// the edge pixels repeat), so they take the two source pixels with weights
// 1 : 0, 3/4 : 1/4, 1/4 : 3/4 and 0 : 1. Greys A..D (17, 34, 51, 68) lie on
// the plane 17 + 17 x + 34 y, so each pixel is that plane at those positions,
// halves rounded up: row 1/4 gives 25.5, 29.75, 38.25, 42.5.
TEST_F(DrawPictureTest, EnlargedPictureIsInterpolated) {
  DrawPicture(canvas, {1, 0, 5, 4}, TwoByTwo());
  EXPECT_TRUE(PixelsAre(target, {{kBack, A, 0x151515, 0x1E1E1E, B, kBack},
                                 {kBack, 0x1A1A1A, 0x1E1E1E, 0x262626, 0x2B2B2B, kBack},
                                 {kBack, 0x2B2B2B, 0x2F2F2F, 0x373737, 0x3C3C3C, kBack},
                                 {kBack, C, 0x373737, 0x404040, D, kBack}}));
}

// Colours are weighted by their opacity, the opacity interpolated like a
// colour, and the target shows through what is left: at (2, 0), 3/4 of a
// transparent A and 1/4 of B give opacity 1/4 and grey 34 / 4 = 8.5, so
// 8.5 + 0 and 8.5 + 255 * 3/4 = 199.75: 0x0909C8.
TEST_F(DrawPictureTest, TransparentPixelsLeaveTheBackground) {
  DrawPicture(canvas, {1, 0, 5, 4}, TwoByTwo({0, 255, 255, 0}));
  EXPECT_TRUE(PixelsAre(target, {{kBack, kBack, 0x0909C8, 0x1A1A59, B, kBack},
                                 {kBack, 0x0D0DCC, 0x1010AF, 0x161676, 0x1A1A59, kBack},
                                 {kBack, 0x262666, 0x1F1F7E, 0x1010AF, 0x0909C8, kBack},
                                 {kBack, C, 0x262666, 0x0D0DCC, kBack, kBack}}));
}

TEST_F(DrawPictureTest, ShrunkPictureAveragesTheCoveredPixels) {
  // 3 x 2 into 2 x 1: a destination pixel covers one and a half columns,
  // [0, 1.5) and [1.5, 3), and both rows. Row 0 (30 60 90) gives
  // (30 + 60 / 2) / 1.5 = 40 and (60 / 2 + 90) / 1.5 = 80; row 1 (90 120
  // 150) gives 100 and 140; their means 70 and 110.
  Picture p;
  p.pixels = gfx::Bitmap(3, 2);
  const unsigned grey[2][3] = {{30, 60, 90}, {90, 120, 150}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) p.pixels.At(x, y) = gfx::Rgb(grey[y][x], grey[y][x], grey[y][x]);
  DrawPicture(canvas, {1, 1, 3, 2}, p);
  EXPECT_EQ(target.At(1, 1), 0x464646u);  // 70
  EXPECT_EQ(target.At(2, 1), 0x6E6E6Eu);  // 110
  EXPECT_EQ(target.At(0, 1), kBack);
  EXPECT_EQ(target.At(3, 1), kBack);
  EXPECT_EQ(target.At(1, 0), kBack);
  EXPECT_EQ(target.At(1, 2), kBack);
  // Mirrored, the same pixels in the other order.
  DrawPicture(canvas, {5, 3, 3, 4}, p);
  EXPECT_EQ(target.At(3, 3), 0x6E6E6Eu);
  EXPECT_EQ(target.At(4, 3), 0x464646u);
}

TEST_F(DrawPictureTest, TransparentColourDoesNotBleedIntoAShrunkPicture) {
  // Opaque red beside transparent green, into one pixel over blue: half
  // opacity, of red only: red 255 / 2 = 127.5 and blue 255 / 2, rounded up.
  Picture p;
  p.pixels = gfx::Bitmap(2, 1);
  p.pixels.At(0, 0) = 0xFF0000;
  p.pixels.At(1, 0) = 0x00FF00;
  p.alpha = {255, 0};
  DrawPicture(canvas, {0, 0, 1, 1}, p);
  EXPECT_EQ(target.At(0, 0), gfx::Rgb(128, 0, 128));
}

TEST_F(DrawPictureTest, PixelsOnPartOfThePicture) {
  // A 3 x 1 picture with pixels only at its right end: one pixel A.
  Picture p;
  p.pixels = gfx::Bitmap(1, 1);
  p.pixels.At(0, 0) = A;
  p.full_width = 3;
  p.full_height = 1;
  p.left = 2;
  DrawPicture(canvas, {1, 1, 4, 2}, p);  // natural size
  DrawPicture(canvas, {4, 2, 1, 3}, p);  // mirrored: A at the left end
  // Shrunk to one pixel, A covers a third of it: red and green 17 / 3 =
  // 5.67, blue (17 + 2 x 255) / 3 = 175.67.
  DrawPicture(canvas, {5, 3, 6, 4}, p);
  EXPECT_TRUE(PixelsAre(target, {{kBack, kBack, kBack, kBack, kBack, kBack},
                                 {kBack, kBack, kBack, A, kBack, kBack},
                                 {kBack, A, kBack, kBack, kBack, kBack},
                                 {kBack, kBack, kBack, kBack, kBack, 0x0606B0}}));
  // Enlarged, it draws as the whole picture with those pixels transparent.
  Picture whole;
  whole.pixels = gfx::Bitmap(3, 1);
  whole.pixels.At(2, 0) = A;
  whole.alpha = {0, 0, 255};
  gfx::Bitmap expected{6, 4};
  expected.Fill(kBack);
  gfx::Canvas other(expected);
  DrawPicture(other, {0, 0, 6, 4}, whole);
  target.Fill(kBack);
  DrawPicture(canvas, {0, 0, 6, 4}, p);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(target.At(x, y), expected.At(x, y)) << x << "," << y;
  EXPECT_NE(target.At(5, 0), kBack);
}

TEST_F(DrawPictureTest, NaturalSizeAtAnOffset) {
  DrawPicture(canvas, {3, 1, 5, 3}, TwoByTwo({255, 0, 0, 255}));
  EXPECT_TRUE(PixelsAre(target, {{kBack, kBack, kBack, kBack, kBack, kBack},
                                 {kBack, kBack, kBack, A, kBack, kBack},
                                 {kBack, kBack, kBack, kBack, D, kBack},
                                 {kBack, kBack, kBack, kBack, kBack, kBack}}));
}

TEST_F(DrawPictureTest, MirroredAndCutByTheEdge) {
  // Right < left mirrors: columns -2..1 show B, 1/4 A + 3/4 B (mirrored
  // weights of the enlarged row), 3/4 A + 1/4 B, A; only 0 and 1 are on
  // the bitmap, where A is transparent and C below it is not (0: 3/4 C +
  // 1/4 D = 55.25).
  DrawPicture(canvas, {2, 0, -2, 2}, TwoByTwo({0, 255, 255, 255}));
  EXPECT_TRUE(PixelsAre(target, {{0x0909C8, kBack, kBack, kBack, kBack, kBack},
                                 {0x373737, C, kBack, kBack, kBack, kBack},
                                 {kBack, kBack, kBack, kBack, kBack, kBack},
                                 {kBack, kBack, kBack, kBack, kBack, kBack}}));
}

TEST_F(DrawPictureTest, MirroredColumns) {
  // B, 3/4 B + 1/4 A, 1/4 B + 3/4 A, A (transparent) from the left.
  DrawPicture(canvas, {4, 0, 0, 2}, TwoByTwo({0, 255, 255, 255}));
  EXPECT_TRUE(PixelsAre(target, {{B, 0x1A1A59, 0x0909C8, kBack, kBack, kBack},
                                 {D, 0x404040, 0x373737, C, kBack, kBack},
                                 {kBack, kBack, kBack, kBack, kBack, kBack},
                                 {kBack, kBack, kBack, kBack, kBack, kBack}}));
}

TEST_F(DrawPictureTest, PartialOpacityBlends) {
  // Red at 128 over blue: red (255 * 128 + 127) / 255 = 128, blue
  // (255 * 127 + 127) / 255 = 127.
  Picture p;
  p.pixels = gfx::Bitmap(1, 1);
  p.pixels.At(0, 0) = 0xFF0000;
  p.alpha = {128};
  DrawPicture(canvas, {0, 0, 1, 1}, p);
  EXPECT_EQ(target.At(0, 0), gfx::Rgb(128, 0, 127));
  EXPECT_EQ(target.At(1, 0), kBack);
  // Where rounding decides: red 1 * 128 / 255 = 0.502 gives 1, green
  // 3 * 128 / 255 = 1.506 gives 2 (cutting off would give 0 and 1).
  p.pixels.At(0, 0) = gfx::Rgb(1, 3, 0);
  DrawPicture(canvas, {2, 0, 3, 1}, p);
  EXPECT_EQ(target.At(2, 0), gfx::Rgb(1, 2, 127));
}

TEST_F(DrawPictureTest, KeepsToTheClip) {
  canvas.SetClip(gfx::Region::FromRect({2, 0, 4, 4}));
  DrawPicture(canvas, {1, 0, 5, 4}, TwoByTwo({255, 255, 255, 0}));
  EXPECT_TRUE(PixelsAre(target, {{kBack, kBack, 0x151515, 0x1E1E1E, kBack, kBack},
                                 {kBack, kBack, 0x1A1A29, 0x1A1A49, kBack, kBack},
                                 {kBack, kBack, 0x222252, 0x1111A0, kBack, kBack},
                                 {kBack, kBack, 0x262666, 0x0D0DCC, kBack, kBack}}));
  canvas.ClearClip();
  DrawPicture(canvas, {0, 0, 1, 1}, TwoByTwo());
  EXPECT_EQ(target.At(0, 0), 0x2B2B2Bu) << "one pixel shows the mean of all four: 42.5";
}

}  // namespace
}  // namespace gs::imaging::test

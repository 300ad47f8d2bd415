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
  const MetafileHook hook = [&](std::string_view extension, std::span<const std::uint8_t> bytes) {
    seen.emplace_back(extension);
    bytes_seen = bytes.size();
    Picture p;
    p.pixels = gfx::Bitmap(2, 1);
    p.pixels.Fill(0x445566);
    p.alpha = {0, 255};
    return p;
  };
  const Bytes data(7, 0);
  const Picture p = DecodePicture(".WMF", data, hook);
  DecodePicture("emf", data, hook);
  EXPECT_EQ(seen, (std::vector<std::string>{"wmf", "emf"}));
  EXPECT_EQ(bytes_seen, 7u);
  EXPECT_EQ(p.pixels.At(1, 0), 0x445566u);
  EXPECT_TRUE(p.Transparent(0, 0));
  // The hook is for metafiles only.
  EXPECT_EQ(DecodePicture("bmp", BmpFile(kOnePixel), hook).Width(), 1);
  EXPECT_EQ(seen.size(), 2u);
}

TEST(DecodePicture, HookResultsMustHoldTogether) {
  const MetafileHook wrong_mask = [](std::string_view, std::span<const std::uint8_t>) {
    Picture p;
    p.pixels = gfx::Bitmap(2, 2);
    p.alpha = {0, 255, 255};
    return p;
  };
  const MetafileHook empty = [](std::string_view, std::span<const std::uint8_t>) { return Picture{}; };
  const MetafileHook failing = [](std::string_view, std::span<const std::uint8_t>) -> Picture {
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

TEST_F(DrawPictureTest, OpaquePictureIsStretched) {
  DrawPicture(canvas, {1, 0, 5, 4}, TwoByTwo());
  EXPECT_TRUE(PixelsAre(target, {{kBack, A, A, B, B, kBack},
                                 {kBack, A, A, B, B, kBack},
                                 {kBack, C, C, D, D, kBack},
                                 {kBack, C, C, D, D, kBack}}));
}

TEST_F(DrawPictureTest, TransparentPixelsLeaveTheBackground) {
  DrawPicture(canvas, {1, 0, 5, 4}, TwoByTwo({0, 255, 255, 0}));
  EXPECT_TRUE(PixelsAre(target, {{kBack, kBack, kBack, B, B, kBack},
                                 {kBack, kBack, kBack, B, B, kBack},
                                 {kBack, C, C, kBack, kBack, kBack},
                                 {kBack, C, C, kBack, kBack, kBack}}));
}

TEST_F(DrawPictureTest, NaturalSizeAtAnOffset) {
  DrawPicture(canvas, {3, 1, 5, 3}, TwoByTwo({255, 0, 0, 255}));
  EXPECT_TRUE(PixelsAre(target, {{kBack, kBack, kBack, kBack, kBack, kBack},
                                 {kBack, kBack, kBack, A, kBack, kBack},
                                 {kBack, kBack, kBack, kBack, D, kBack},
                                 {kBack, kBack, kBack, kBack, kBack, kBack}}));
}

TEST_F(DrawPictureTest, MirroredAndCutByTheEdge) {
  // Right < left mirrors: columns -2..1 show B, B, A, A; only 0 and 1 are
  // on the bitmap, where A is transparent and C below it is not.
  DrawPicture(canvas, {2, 0, -2, 2}, TwoByTwo({0, 255, 255, 255}));
  EXPECT_TRUE(PixelsAre(target, {{kBack, kBack, kBack, kBack, kBack, kBack},
                                 {C, C, kBack, kBack, kBack, kBack},
                                 {kBack, kBack, kBack, kBack, kBack, kBack},
                                 {kBack, kBack, kBack, kBack, kBack, kBack}}));
}

TEST_F(DrawPictureTest, MirroredColumns) {
  DrawPicture(canvas, {4, 0, 0, 2}, TwoByTwo({0, 255, 255, 255}));
  EXPECT_TRUE(PixelsAre(target, {{B, B, kBack, kBack, kBack, kBack},
                                 {D, D, C, C, kBack, kBack},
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
}

TEST_F(DrawPictureTest, KeepsToTheClip) {
  canvas.SetClip(gfx::Region::FromRect({2, 0, 4, 4}));
  DrawPicture(canvas, {1, 0, 5, 4}, TwoByTwo({255, 255, 255, 0}));
  EXPECT_TRUE(PixelsAre(target, {{kBack, kBack, A, B, kBack, kBack},
                                 {kBack, kBack, A, B, kBack, kBack},
                                 {kBack, kBack, C, kBack, kBack, kBack},
                                 {kBack, kBack, C, kBack, kBack, kBack}}));
  canvas.ClearClip();
  DrawPicture(canvas, {0, 0, 1, 1}, TwoByTwo());
  EXPECT_EQ(target.At(0, 0), D) << "one pixel shows the source pixel under its centre";
}

}  // namespace
}  // namespace gs::imaging::test

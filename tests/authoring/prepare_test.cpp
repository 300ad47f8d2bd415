// Preparing pictures: formats converted, fitting, orientation, colour,
// originals kept byte for byte, and the refusals.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "authoring/photo_fixtures.h"
#include "authoring/prepare.h"
#include "authoring/raster.h"

namespace {

namespace fs = std::filesystem;
using namespace gs::authoring;
using namespace gs::authoring_test;

Raster Decoded(const PreparedPicture& p) { return DecodeRaster(p.bytes, FormatOf(p.ext)); }

class Prepare : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("glimmerset_prepare_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Each photo format made by its own converter from one picture (orange
// left, teal right) comes out as a JPEG of the same size and colours.
TEST_F(Prepare, EachFormatIsConvertedToJpeg) {
  WriteFile(dir_ / "source.png", Png(Halves(64, 48, 0xE08020, 0x208080)));
  const std::string src = (dir_ / "source.png").string();
  struct Case {
    const char* ext;
    const char* command;  // %s: the source, then the output
    const char* kind;
  };
  for (const Case& c : {
           Case{"webp", "cwebp -quiet -q 95 '%s' -o '%s'", "WebP"},
           Case{"heic", "heif-enc -q 95 '%s' -o '%s'", "HEIF"},
           Case{"avif", "heif-enc -A -q 95 '%s' -o '%s'", "AVIF"},
           Case{"jxl", "cjxl -q 95 '%s' '%s'", "JPEG XL"},
           Case{"tif", "convert '%s' '%s'", "TIFF"},
       }) {
    const std::string out = (dir_ / (std::string("photo.") + c.ext)).string();
    char command[1024];
    std::snprintf(command, sizeof command, c.command, src.c_str(), out.c_str());
    ASSERT_TRUE(Shell(command)) << command;
    const PreparedPicture p = PreparePicture(ReadFile(out), c.ext, {});
    ASSERT_TRUE(p.changed) << c.ext;
    EXPECT_EQ(p.ext, ".jpg") << c.ext;
    EXPECT_EQ(p.width, 64) << c.ext;
    EXPECT_EQ(p.height, 48) << c.ext;
    EXPECT_EQ(ConvertedFrom(p.bytes), std::string(c.kind) + " 64x48") << c.ext;
    const Raster r = Decoded(p);
    EXPECT_TRUE(Near(At(r, 8, 24), 0xE08020, 12)) << c.ext << std::hex << " " << At(r, 8, 24);
    EXPECT_TRUE(Near(At(r, 56, 24), 0x208080, 12)) << c.ext << std::hex << " " << At(r, 56, 24);
  }
}

// A picture with transparency becomes a PNG that keeps it.
TEST_F(Prepare, TransparencyBecomesPng) {
  WriteFile(dir_ / "source.png", Png(Halves(32, 16, 0xFF0000, 0x0000FF, 0)));
  ASSERT_TRUE(Shell("cwebp -quiet -lossless '" + (dir_ / "source.png").string() + "' -o '" +
                  (dir_ / "a.webp").string() + "'"));
  const PreparedPicture p = PreparePicture(ReadFile(dir_ / "a.webp"), "webp", {});
  ASSERT_TRUE(p.changed);
  EXPECT_EQ(p.ext, ".png");
  const Raster r = Decoded(p);
  EXPECT_EQ(r.rgba[3], 255);
  EXPECT_EQ(r.rgba[(8 * 32 + 24) * 4 + 3], 0) << "the right half stays transparent";
  EXPECT_EQ(ConvertedFrom(p.bytes), "WebP 32x16");
}

// A 400 x 300 JPEG stored sideways (orientation 6: to be turned a quarter
// clockwise), red left and blue right, into a 100 x 100 box: upright it is
// 300 x 400, so 75 x 100, red on top and blue below.
TEST_F(Prepare, FittedPictureIsUprightAndInsideTheBox) {
  const Bytes photo = WithOrientation(Jpeg(Halves(400, 300, 0xFF0000, 0x0000FF)), 6);
  PrepareOptions fit;
  fit.fit_width = 100;
  fit.fit_height = 100;
  const PreparedPicture p = PreparePicture(photo, ".jpg", fit);
  ASSERT_TRUE(p.changed);
  EXPECT_TRUE(p.fitted);
  EXPECT_EQ(p.ext, ".jpg");
  const Raster r = Decoded(p);
  EXPECT_EQ(r.width, 75);
  EXPECT_EQ(r.height, 100);
  EXPECT_EQ(r.orientation, 1);
  EXPECT_TRUE(Near(At(r, 37, 10), 0xFF0000, 16)) << std::hex << At(r, 37, 10);
  EXPECT_TRUE(Near(At(r, 37, 90), 0x0000FF, 16)) << std::hex << At(r, 37, 90);
  EXPECT_EQ(ConvertedFrom(p.bytes), "JPEG 300x400");
}

// The box's sides both ways: a picture exactly the box's size is left as
// it is; one pixel more on either side is fitted.
TEST_F(Prepare, OnlyPicturesLargerThanTheBoxAreFitted) {
  PrepareOptions fit;
  fit.fit_width = 64;
  fit.fit_height = 48;
  const Bytes exact = Jpeg(Halves(64, 48, 0x102030, 0x405060));
  const PreparedPicture same = PreparePicture(exact, "jpg", fit);
  EXPECT_FALSE(same.changed) << "stored byte for byte";
  EXPECT_TRUE(same.bytes.empty());
  for (const auto& [w, h, fw, fh] : {std::tuple{65, 48, 64, 47}, std::tuple{64, 49, 63, 48}}) {
    const PreparedPicture p = PreparePicture(Jpeg(Halves(w, h, 0x102030, 0x405060)), "jpg", fit);
    ASSERT_TRUE(p.changed) << w << " x " << h;
    EXPECT_EQ(p.width, fw);
    EXPECT_EQ(p.height, fh);
  }
  // Smaller pictures are never enlarged, PNGs included.
  const PreparedPicture small = PreparePicture(Png(Halves(10, 10, 0, 0xFFFFFF)), "png", fit);
  EXPECT_FALSE(small.changed);
}

// A damaged HEIF whose header says 24 x 16 while its grid of tiles lays out
// 24 x 46 pixels: the pixels decide, so the result is inside the box (24 x 46
// into 48 x 32 is 16.7 x 32, rounded 17 x 32), and a box the pixels fit
// exactly keeps their size while one a pixel lower fits them (23.5 x 45).
TEST_F(Prepare, PixelsDecideWhereTheHeaderDisagrees) {
  const Bytes grid = ReadFile(fs::path(GS_AUTHORING_TEST_DATA) / "grid-wider-than-header.heic");
  ASSERT_FALSE(grid.empty());
  for (const auto& [bw, bh, w, h] : {std::tuple{48, 32, 17, 32}, std::tuple{24, 46, 24, 46}, std::tuple{24, 45, 23, 45}}) {
    PrepareOptions fit;
    fit.fit_width = bw;
    fit.fit_height = bh;
    const PreparedPicture p = PreparePicture(grid, "heic", fit);
    ASSERT_TRUE(p.changed);
    EXPECT_EQ(p.width, w) << bw << " x " << bh;
    EXPECT_EQ(p.height, h) << bw << " x " << bh;
    const Raster r = Decoded(p);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
  }
}

// Adobe RGB (200, 100, 50) is sRGB (227.07, 100.07, 42.35) by the two
// matrices and curves: linear (200/255)^2.19921875 and so on, through the
// Adobe RGB to XYZ and XYZ to sRGB matrices, then the sRGB curve (transicc
// from liblcms2-utils says 227.06, 100.06, 42.36).
TEST_F(Prepare, AdobeRgbBecomesSrgb) {
  const Bytes adobe = ReadFile("/usr/share/color/icc/colord/AdobeRGB1998.icc");
  ASSERT_FALSE(adobe.empty()) << "colord-data's Adobe RGB profile";
  const Bytes photo = WithProfile(Jpeg(Halves(32, 32, 0xC86432, 0xC86432), 100), adobe);

  const PreparedPicture by_itself = PreparePicture(photo, "jpg", {});
  ASSERT_TRUE(by_itself.changed) << "--colour srgb converts a picture that needs nothing else";
  EXPECT_TRUE(by_itself.colour_converted);
  EXPECT_TRUE(Near(At(Decoded(by_itself), 16, 16), 0xE3642A, 3)) << std::hex << At(Decoded(by_itself), 16, 16);

  PrepareOptions keep;
  keep.colour = Colour::Keep;
  EXPECT_FALSE(PreparePicture(photo, "jpg", keep).changed) << "--colour keep stores the bytes";

  // Fitted, the picture is made sRGB whatever the colour option says.
  keep.fit_width = keep.fit_height = 16;
  const PreparedPicture fitted = PreparePicture(photo, "jpg", keep);
  ASSERT_TRUE(fitted.changed);
  EXPECT_TRUE(Near(At(Decoded(fitted), 8, 8), 0xE3642A, 3)) << std::hex << At(Decoded(fitted), 8, 8);

  // An sRGB profile changes nothing.
  const Bytes srgb = ReadFile("/usr/share/color/icc/colord/sRGB.icc");
  ASSERT_FALSE(srgb.empty());
  EXPECT_FALSE(PreparePicture(WithProfile(Jpeg(Halves(8, 8, 1, 2)), srgb), "jpg", {}).changed);
}

// A PNG saying its numbers are linear (gAMA 1.0): 128 is 0.502 of the
// light, which the sRGB curve writes as 1.055 * 0.502^(1/2.4) - 0.055 =
// 0.7367, 187.9 of 255.
TEST_F(Prepare, PngGammaBecomesSrgb) {
  const Bytes linear = WithGamma(Png(Halves(8, 8, 0x808080, 0x808080)), 100000);
  const PreparedPicture p = PreparePicture(linear, "png", {});
  ASSERT_TRUE(p.changed);
  EXPECT_TRUE(Near(At(Decoded(p), 4, 4), 0xBCBCBC, 1)) << std::hex << At(Decoded(p), 4, 4);
  // 2.2 (45455), as nearly every PNG says, is taken as sRGB, also beside
  // sRGB's chromaticities (what ImageMagick writes instead of the sRGB
  // chunk); beside Adobe RGB's primaries it is not.
  const Bytes grey = Png(Halves(8, 8, 0x808080, 0x808080));
  EXPECT_FALSE(PreparePicture(WithGamma(grey, 45455), "png", {}).changed);
  const std::vector<std::uint32_t> srgb = {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
  EXPECT_FALSE(PreparePicture(WithGamma(grey, 45455, srgb), "png", {}).changed);
  std::vector<std::uint32_t> adobe = srgb;
  adobe[4] = 21000;
  adobe[5] = 71000;
  const PreparedPicture wide =
      PreparePicture(WithGamma(Png(Halves(8, 8, 0x30C030, 0x30C030)), 45455, adobe), "png", {});
  ASSERT_TRUE(wide.changed);
  EXPECT_TRUE(wide.colour_converted);
}

// An AVIF naming Display P3 by code points in its colour box (primaries 12,
// sRGB curve 13) instead of a profile, as phones and encoders write them. P3 (200,
// 100, 50) is linear (0.5776, 0.1274, 0.0319) by the sRGB curve; the P3 to
// sRGB matrix (1.2249 -0.2247 0 / -0.0420 1.0419 0 / -0.0197 -0.0786 1.0979)
// gives linear sRGB (0.6789, 0.1085, 0.0136), which the curve writes as
// (214.9, 92.6, 30.9). The same file naming BT.709 primaries is sRGB.
TEST_F(Prepare, AvifInDisplayP3BecomesSrgb) {
  WriteFile(dir_ / "p3.png", Png(Halves(16, 16, 0xC86432, 0xC86432)));
  for (const auto& [primaries, expected] : {std::pair{12, 0xD75D1Fu}, std::pair{1, 0xC86432u}}) {
    const std::string out = (dir_ / ("p" + std::to_string(primaries) + ".avif")).string();
    const std::string command = "heif-enc -A -q 100 --colour_primaries=" + std::to_string(primaries) +
                                " --transfer_characteristic=13 --matrix_coefficients=6 '" + (dir_ / "p3.png").string() +
                                "' -o '" + out + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // This heif-enc writes 2 (unspecified) into the colour box whatever it
    // is told; the box is set as phones write it.
    Bytes avif = ReadFile(out);
    static constexpr std::uint8_t kNclx[8] = {'c', 'o', 'l', 'r', 'n', 'c', 'l', 'x'};
    const auto box = std::search(avif.begin(), avif.end(), std::begin(kNclx), std::end(kNclx));
    ASSERT_NE(box, avif.end());
    const std::uint8_t codes[4] = {0, static_cast<std::uint8_t>(primaries), 0, 13};
    std::copy(std::begin(codes), std::end(codes), box + 8);
    const PreparedPicture p = PreparePicture(avif, "avif", {});
    ASSERT_TRUE(p.changed);
    EXPECT_EQ(p.colour_converted, primaries == 12);
    EXPECT_TRUE(Near(At(Decoded(p), 8, 8), expected, 3)) << primaries << ": " << std::hex << At(Decoded(p), 8, 8);
  }
}

// An Adobe (inverted) CMYK JPEG without a profile: cyan ink only is
// (0, 255, 255) in RGB.
TEST_F(Prepare, CmykJpegBecomesRgb) {
  WriteFile(dir_ / "rgb.png", Png(Halves(16, 16, 0x00FFFF, 0x00FFFF)));
  ASSERT_TRUE(Shell("convert '" + (dir_ / "rgb.png").string() + "' -colorspace CMYK -quality 100 '" +
                  (dir_ / "cmyk.jpg").string() + "'"));
  const PreparedPicture p = PreparePicture(ReadFile(dir_ / "cmyk.jpg"), "jpg", {.fit_width = 8, .fit_height = 8});
  ASSERT_TRUE(p.changed);
  EXPECT_TRUE(Near(At(Decoded(p), 4, 4), 0x00FFFF, 6)) << std::hex << At(Decoded(p), 4, 4);
}

TEST_F(Prepare, OtherShownKindsAndOriginalsStayByteForByte) {
  PrepareOptions keep;
  keep.keep_originals = true;
  keep.fit_width = keep.fit_height = 4;
  EXPECT_FALSE(PreparePicture(Jpeg(Halves(64, 64, 0, 0)), "jpg", keep).changed);
  EXPECT_FALSE(PreparePicture(Bytes{1, 0, 9, 0}, "wmf", {}).changed) << "metafiles have no pixels to prepare";
  // A photo format the player cannot show is converted all the same.
  WriteFile(dir_ / "s.png", Png(Halves(16, 16, 0, 0)));
  ASSERT_TRUE(Shell("cwebp -quiet '" + (dir_ / "s.png").string() + "' -o '" + (dir_ / "s.webp").string() + "'"));
  EXPECT_TRUE(PreparePicture(ReadFile(dir_ / "s.webp"), "webp", keep).changed);
}

// The picture-size bound, both sides, from the header alone: 11585^2 is
// the largest square within 2^27 pixels, 65535 the longest side.
TEST(PictureBound, CheckedFromTheHeaderOnBothSides) {
  for (const auto& [w, h, ok] : {std::tuple{11585u, 11585u, true}, std::tuple{11586u, 11586u, false},
                                 std::tuple{65535u, 1u, true}, std::tuple{65536u, 1u, false}}) {
    bool accepted = true;
    std::string why;
    try {
      ReadPictureHeader(PngHeaderOnly(w, h), Format::Png);
    } catch (const PictureError& e) {
      accepted = false;
      why = e.what();
    }
    EXPECT_EQ(accepted, ok) << w << " x " << h << ": " << why;
    if (!ok) {
      EXPECT_NE(why.find("too large"), std::string::npos) << why;
    }
  }
}

// What goes wrong with a photo is said, and nothing is made of it.
TEST_F(Prepare, RefusesWhatCannotBeRead) {
  WriteFile(dir_ / "s.png", Png(Halves(64, 64, 0x808080, 0x204060)));
  ASSERT_TRUE(Shell("heif-enc -q 50 '" + (dir_ / "s.png").string() + "' -o '" + (dir_ / "s.heic").string() + "'"));
  ASSERT_TRUE(Shell("cwebp -quiet '" + (dir_ / "s.png").string() + "' -o '" + (dir_ / "s.webp").string() + "'"));
  const Bytes heic = ReadFile(dir_ / "s.heic"), webp = ReadFile(dir_ / "s.webp");
  const Bytes jpeg = Jpeg(Halves(64, 64, 0x808080, 0x204060));
  struct Case {
    const char* name;
    Bytes bytes;
    const char* ext;
    const char* says;
  };
  const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'};
  for (const Case& c : {
           Case{"text as webp", text, "webp", "damaged WebP"},
           Case{"text as heic", text, "heic", "damaged HEIF"},
           Case{"text as jxl", text, "jxl", "damaged JPEG XL"},
           Case{"text as tiff", text, "tiff", "damaged TIFF"},
           Case{"cut heic", Bytes(heic.begin(), heic.begin() + static_cast<std::ptrdiff_t>(heic.size() / 2)), "heic", "damaged HEIF"},
           Case{"cut webp", Bytes(webp.begin(), webp.begin() + static_cast<std::ptrdiff_t>(webp.size() / 2)), "webp", "damaged WebP"},
           Case{"cut jpeg", Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2)), "jpg", "damaged JPEG"},
           Case{"png bomb", PngHeaderOnly(60000, 60000), "png", "too large"},
       }) {
    PrepareOptions fit;
    fit.fit_width = fit.fit_height = 32;
    try {
      PreparePicture(c.bytes, c.ext, fit);
      ADD_FAILURE() << c.name << " was prepared";
    } catch (const PictureError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__has_feature)
#define GS_PLAIN_BUILD 1
#elif defined(__has_feature)
#if !__has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
#define GS_PLAIN_BUILD 1
#endif
#endif

#ifdef GS_PLAIN_BUILD
// Runs `body` in a child process whose allocations beyond 256 MiB of
// address space fail, and returns what it returned (4: out of memory), or
// -1 when the child did not end by itself.
template <typename Body>
int InLittleMemory(Body body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    rlimit limit{256u << 20, 256u << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    int code = 3;
    try {
      code = body();
    } catch (const std::bad_alloc&) {
      code = 4;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

// A progressive photo of 7000 x 7000 without chroma subsampling holds 294
// MB of coefficients in libjpeg's buffer; fitted into 875 x 875 (read at
// 1/8) it needs only each block's first, well inside 256 MiB of address
// space.
TEST_F(Prepare, ALargeProgressiveJpegIsFittedInLittleMemory) {
#ifndef GS_PLAIN_BUILD
  GTEST_SKIP() << "address space limits do not work beside the address sanitizer";
#else
  const Bytes photo = ProgressiveGradient(7000, 7000);
  const int code = InLittleMemory([&] {
    PrepareOptions fit;
    fit.fit_width = fit.fit_height = 875;
    try {
      const PreparedPicture p = PreparePicture(photo, "jpg", fit);
      return p.changed && p.width == 875 && p.height == 875 ? 0 : 1;
    } catch (const PictureError&) {
      return 2;
    }
  });
  EXPECT_EQ(code, 0) << "1 another size, 2 refused, 4 out of memory, -1 no end of its own";
#endif
}

// Decompression bombs of a few hundred bytes claiming 3.6 gigapixels, and a
// PNG whose text chunk claims 1.8 GB that the file does not hold, are
// refused for what they are within a bound of 256 MiB of address space, in
// a child process whose allocations beyond it fail. (The sanitizers reserve
// terabytes of address space, so the bound is checked in the plain build
// only.)
TEST_F(Prepare, BombsAreRefusedWithinAMemoryBound) {
#ifndef GS_PLAIN_BUILD
  GTEST_SKIP() << "address space limits do not work beside the address sanitizer";
#else
  const Bytes png_bomb = PngHeaderOnly(60000, 60000);
  ASSERT_LT(png_bomb.size(), 200u);
  WriteFile(dir_ / "s.png", Png(Halves(8, 8, 0, 0)));
  // A TIFF whose header claims 60000 x 60000 pixels, made by ImageMagick
  // from a small one and patched.
  ASSERT_TRUE(Shell("convert '" + (dir_ / "s.png").string() + "' -compress none '" + (dir_ / "s.tif").string() + "'"));
  Bytes tiff_bomb = ReadFile(dir_ / "s.tif");
  ASSERT_GT(tiff_bomb.size(), 8u);
  {
    // Patch the width and length entries of the first directory.
    const bool little = tiff_bomb[0] == 'I';
    auto get16 = [&](std::size_t at) {
      return little ? tiff_bomb[at] | tiff_bomb[at + 1] << 8 : tiff_bomb[at] << 8 | tiff_bomb[at + 1];
    };
    auto get32 = [&](std::size_t at) {
      return little ? static_cast<std::uint32_t>(get16(at) | get16(at + 2) << 16)
                    : static_cast<std::uint32_t>(get16(at) << 16 | get16(at + 2));
    };
    const std::uint32_t ifd = get32(4);
    const int entries = get16(ifd);
    for (int i = 0; i < entries; ++i) {
      const std::size_t e = ifd + 2 + 12 * static_cast<std::size_t>(i);
      const int tag = get16(e);
      if (tag != 256 && tag != 257) continue;
      // As a LONG value of 60000.
      const std::uint32_t v = 60000;
      tiff_bomb[e + 2] = little ? 4 : 0;
      tiff_bomb[e + 3] = little ? 0 : 4;
      for (int k = 0; k < 4; ++k)
        tiff_bomb[e + 8 + static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>(little ? v >> (8 * k) : v >> (8 * (3 - k)));
    }
  }
  // After the signature and the header chunk, a text chunk's length and
  // type and a few of its bytes.
  const Bytes small = Png(Halves(8, 8, 0, 0));
  Bytes long_text(small.begin(), small.begin() + 33);
  static constexpr std::uint8_t kText[] = {0x6F, 0xB0, 0x00, 0x25, 't', 'E', 'X', 't', 'd', 'a', 't', 'e'};
  long_text.insert(long_text.end(), std::begin(kText), std::end(kText));
  struct Bomb {
    Bytes bytes;
    const char* ext;
    const char* says;
  };
  for (const auto& [bytes, ext, says] : {Bomb{png_bomb, "png", "too large"}, Bomb{tiff_bomb, "tif", "too large"},
                                         Bomb{long_text, "png", "longer than the rest of the file"}}) {
    const int code = InLittleMemory([&] {
      try {
        PreparePicture(bytes, ext, {});
        return 1;
      } catch (const PictureError& e) {
        return std::string(e.what()).find(says) != std::string::npos ? 0 : 2;
      }
    });
    EXPECT_EQ(code, 0) << ext << ": 1 prepared, 2 another reason, 4 out of memory, -1 no end of its own";
  }
#endif
}

}  // namespace

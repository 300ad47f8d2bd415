// The metafile module draws metafiles written here record by record
// (metafile_fixtures.h), and the player copes without it. Runs with Qt's
// off-screen platform.
#include <QGuiApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/error.h"
#include "imaging/limits.h"
#include "qt/metafile_fixtures.h"
#include "qt/metafile_loader.h"

namespace gs::qt {
namespace {

namespace fx = fixtures;
using Bytes = std::vector<std::uint8_t>;

// Creates the application on the first call and keeps it until the process ends. QGuiApplication
// holds on to argc and argv, so both are static. The platform has to be chosen before the
// constructor runs, and one already set in the environment wins.
void App() {
  static int argc = 1;
  static char name[] = "gs_qt_metafile_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

// Creates the application before asking for the module, so a test that draws through Draw need not
// call App itself.
const MetafileModule& Module() {
  App();
  std::string why;
  const MetafileModule* module = LoadMetafileModule({GS_METAFILE_MODULE_DIR}, why);
  if (module == nullptr) ADD_FAILURE() << why;
  return *module;
}

// The result of one decode: `error` is for a failure, and `image` is to be read only when `ok` is
// true.
struct Drawn {
  bool ok = false;
  std::string error;
  MetafileImage image;
};

// An empty `shown` asks for the picture at its own size. Failure is returned and not thrown, so
// the callers check `ok` before they look at pixels.
Drawn Draw(std::string_view extension, const Bytes& bytes, imaging::ShownSize shown = {}) {
  Drawn d;
  d.ok = Module().decode(extension, bytes, shown, d.image, d.error);
  return d;
}

struct Kind {
  const char* name;
  const char* extension;
  Bytes bytes;
};

// Each entry holds the same picture, so one set of probes serves all. The moved ones shift the
// window and every shape together and must come out unchanged. Their negative coordinates are
// stored as 16-bit two's complement: -200 becomes 0xFF38.
std::vector<Kind> Kinds() {
  return {{"placeable WMF", "wmf", fx::MakeWmf(true)},
          {"plain WMF", "wmf", fx::MakeWmf(false)},
          {"placeable WMF away from the origin", "wmf", fx::MakeWmf(true, 300, -200)},
          {"plain WMF away from the origin", "wmf", fx::MakeWmf(false, -300, 200)},
          {"EMF", "emf", fx::MakeEmf()}};
}

// The colour at a point of the picture, which is 96 x 64 drawn `sx` and
// `sy` times larger; 0 for transparent.
std::uint32_t At(const MetafileImage& image, double x, double y) {
  // Coordinates are cut to whole pixels and looked up row by row. In an image 192 wide, point 9,9
  // is element 9 * 192 + 9 = 1737. An index beyond the pixels throws instead of reading past them.
  const int px = static_cast<int>(x), py = static_cast<int>(y);
  const std::uint32_t c = image.argb.at(static_cast<std::size_t>(py) * static_cast<std::size_t>(image.width) +
                                        static_cast<std::size_t>(px));
  // A partly transparent pixel gives 0xFFFFFFFF, which no probe expects because colours have 24
  // bits. A smoothed edge therefore fails the comparison instead of passing as a near match.
  return (c >> 24) == 0 ? 0u : (c >> 24) == 255 ? (c & 0xFFFFFFu) : 0xFFFFFFFFu;
}

// Points of the picture well inside each shape (a pixel or more from every
// edge, where drawing smooths), in the picture's own pixels, and the colour
// each must have.
struct Probe {
  double x, y;
  std::uint32_t colour;
};
// The point 50,10 tells an ellipse from a rectangle: (18/20)² + (14/16)² is about 1.58, more than
// 1, so it lies outside the ellipse and shows the band. 44,24 is the gap between the square, which
// ends at 40, and the ellipse, which starts at 48. The last two points lie below row 48, where
// nothing is painted.
const Probe kProbes[] = {
    {4, 4, fx::kBandColour},      {92, 44, fx::kBandColour},    {24, 24, fx::kSquareColour},
    {10, 10, fx::kSquareColour},  {38, 38, fx::kSquareColour},  {68, 24, fx::kEllipseColour},
    {52, 24, fx::kEllipseColour}, {68, 12, fx::kEllipseColour}, {50, 10, fx::kBandColour},  // corner of the ellipse's box
    {86, 38, fx::kBandColour},    {44, 24, fx::kBandColour},    {4, 52, 0},
    {90, 62, 0},
};

void ExpectPicture(const MetafileImage& image, double sx, double sy, const char* what) {
  // Adding one half aims at the middle of the enlarged pixel. Drawn three times as wide, x = 4
  // covers columns 12 to 14, and 4.5 * 3 = 13.5 picks column 13.
  for (const Probe& p : kProbes)
    EXPECT_EQ(At(image, (p.x + 0.5) * sx, (p.y + 0.5) * sy), p.colour)
        << what << " at " << p.x << "," << p.y << " drawn " << sx << " x " << sy;
}

TEST(MetafileModule, DrawsEachKindAtItsOwnSize) {
  for (const Kind& k : Kinds()) {
    const Drawn d = Draw(k.extension, k.bytes);
    // An assertion, because the probes index into pixels that a failed decode does not supply.
    ASSERT_TRUE(d.ok) << k.name << ": " << d.error;
    EXPECT_EQ(d.image.width, fx::kWidth) << k.name;
    EXPECT_EQ(d.image.height, fx::kHeight) << k.name;
    EXPECT_EQ(d.image.natural_width, fx::kWidth) << k.name;
    EXPECT_EQ(d.image.natural_height, fx::kHeight) << k.name;
    ExpectPicture(d.image, 1, 1, k.name);
  }
}

TEST(MetafileModule, DrawsAtTheShownSizeKeepingTheNaturalSize) {
  // Twice as large, and stretched on one axis only.
  for (const auto& [w, h] : {std::pair{192, 128}, std::pair{288, 64}}) {
    for (const Kind& k : Kinds()) {
      const Drawn d = Draw(k.extension, k.bytes, {w, h});
      ASSERT_TRUE(d.ok) << k.name << ": " << d.error;
      EXPECT_EQ(d.image.width, w) << k.name;
      EXPECT_EQ(d.image.height, h) << k.name;
      // The natural size stays 96 x 64 whatever size was asked for.
      EXPECT_EQ(d.image.natural_width, fx::kWidth) << k.name;
      EXPECT_EQ(d.image.natural_height, fx::kHeight) << k.name;
      // The two axes scale apart: 288 x 64 gives 3 and 1. Dividing by a double keeps a fraction
      // should a size be added that is no multiple of the fixture's.
      ExpectPicture(d.image, w / double(fx::kWidth), h / double(fx::kHeight), k.name);
    }
  }
}

TEST(MetafileModule, DamagedMetafilesAreErrors) {
  const Bytes wmf = fx::MakeWmf(true), plain = fx::MakeWmf(false), emf = fx::MakeEmf();
  Bytes bad_key = wmf;
  // The key's first byte is 0xD7 and becomes 0x28.
  bad_key[0] ^= 0xFF;
  Bytes no_inch = wmf;
  // Bytes 14 and 15 follow the key (4 bytes), one word and the box (8 bytes), and hold the units
  // per inch, 96 in the fixture.
  no_inch[14] = no_inch[15] = 0;
  Bytes emf_signature = emf;
  // The signature starts at byte 40, after type, size, bounds and frame, so this turns " EMF" into
  // " XMF".
  emf_signature[41] = 'X';
  Bytes emf_device = emf;
  // Byte 72 starts the device's width in pixels. 960 fits in two bytes, so clearing these makes
  // the whole value 0.
  emf_device[72] = emf_device[73] = 0;
  Bytes emf_header_size = emf;
  // The record size goes from 108 to 65535, while the file has only 356 bytes.
  emf_header_size[4] = 0xFF, emf_header_size[5] = 0xFF;
  // The cuts fall at chosen places. The placeable WMF has 22 + 18 = 40 bytes of headers, so 30
  // ends inside them, and 60 ends just after the two window records. The plain one has an 18-byte
  // header, so 24 leaves the first record without its parameters. The EMF header has 108 bytes, so
  // 80 cuts it short.
  const struct {
    const char* name;
    const char* extension;
    Bytes bytes;
  } cases[] = {
      {"empty WMF", "wmf", {}},
      {"empty EMF", "emf", {}},
      {"WMF cut in its header", "wmf", Bytes(wmf.begin(), wmf.begin() + 30)},
      {"WMF cut in its records", "wmf", Bytes(wmf.begin(), wmf.begin() + 60)},
      {"plain WMF cut before its window", "wmf", Bytes(plain.begin(), plain.begin() + 24)},
      {"placeable key spoilt", "wmf", bad_key},
      {"no units per inch", "wmf", no_inch},
      {"EMF cut in its header", "emf", Bytes(emf.begin(), emf.begin() + 80)},
      {"EMF without its signature", "emf", emf_signature},
      {"EMF without a reference device", "emf", emf_device},
      {"EMF header longer than the file", "emf", emf_header_size},
      {"EMF bytes named WMF", "wmf", emf},
      {"WMF bytes named EMF", "emf", wmf},
      {"another extension", "png", wmf},
  };
  for (const auto& c : cases) {
    const Drawn d = Draw(c.extension, c.bytes);
    EXPECT_FALSE(d.ok) << c.name;
    // A refusal has to give its reason, whatever its wording.
    EXPECT_FALSE(d.error.empty()) << c.name;
  }
}

// A placeable metafile `width` pixels wide and one high at 96 units to the
// inch, drawing one black rectangle.
Bytes WideWmf(int width) {
  using namespace fx::detail;
  std::vector<std::uint8_t> records;
  WmfRecord(records, 0x020B, {0, 0});
  WmfRecord(records, 0x020C, {1, width});
  WmfShape(records, 0x041B, {0, 0, width, 1});
  WmfRecord(records, 0x0000, {});
  Bytes b;
  int checksum = 0;
  // Writes each word and folds it into the checksum, which is the XOR of the ten words before it.
  for (int w : {0xCDD7, 0x9AC6, 0, 0, 0, width, 1, 96, 0, 0}) Put16(b, w), checksum ^= w;
  Put16(b, checksum);
  for (int w : {1, 9, 0x0300}) Put16(b, w);
  // The length is counted in 16-bit words and leaves out the 22-byte placeable header: 18 bytes
  // are the standard header alone.
  Put32(b, static_cast<std::uint32_t>((18 + records.size()) / 2));
  Put16(b, 0);
  // The largest record is the rectangle: 3 words of size and function plus 4 coordinates.
  Put32(b, 7);
  Put16(b, 0);
  b.insert(b.end(), records.begin(), records.end());
  return b;
}

TEST(MetafileModule, SidesUpToTheDecodersLimit) {
  // A picture one pixel high keeps the area small, so it is the side that meets the limit. The
  // limit itself is still drawn, and one more is refused.
  const int largest = static_cast<int>(imaging::kMaxSide);
  const Drawn at = Draw("wmf", WideWmf(largest));
  ASSERT_TRUE(at.ok) << at.error;
  EXPECT_EQ(at.image.width, largest);
  const Drawn over = Draw("wmf", WideWmf(largest + 1));
  EXPECT_FALSE(over.ok);
  EXPECT_THAT(over.error, ::testing::HasSubstr("too large"));
  // The shown size is bounded alike.
  EXPECT_TRUE(Draw("emf", fx::MakeEmf(), {largest, 2}).ok);
  EXPECT_FALSE(Draw("emf", fx::MakeEmf(), {largest + 1, 2}).ok);
}

TEST(MetafileModule, FilesUpToThirtyTwoMebibytes) {
  // The plain fixture with a comment record (META_ESCAPE) making up the rest.
  auto padded = [](std::size_t total) {
    using namespace fx::detail;
    const Bytes plain = fx::MakeWmf(false);
    // The padding is counted in whole words, so `total` has to be even. The plain file has 200
    // bytes, which leaves 16,777,116 words for 32 MiB.
    const std::size_t pad_words = (total - plain.size()) / 2;
    // The comment goes in as the first record, right after the 18-byte header. The picture can
    // only be right if the reader gets past it to the drawing records.
    Bytes b(plain.begin(), plain.begin() + 18);
    Put32(b, static_cast<std::uint32_t>(pad_words));
    Put16(b, 0x0626);
    Put16(b, 15);  // MFCOMMENT
    // Five words are the record's size, function, escape number and byte count. That count has 16
    // bits and keeps only the low part of 33,554,222, which is 0xFF2E, so the true length is told
    // by the 32-bit record size alone.
    Put16(b, static_cast<int>((pad_words - 5) * 2 & 0xFFFF));
    b.resize(b.size() + (pad_words - 5) * 2, 0);
    b.insert(b.end(), plain.begin() + 18, plain.end());
    // The header has to agree with the longer file: byte 6 holds the file's length and byte 12 the
    // largest record, both in words.
    Set32(b, 6, static_cast<std::uint32_t>(b.size() / 2));
    Set32(b, 12, static_cast<std::uint32_t>(pad_words));
    return b;
  };
  const std::size_t limit = std::size_t{32} << 20;
  const Bytes largest = padded(limit);
  ASSERT_EQ(largest.size(), limit);
  const Drawn at = Draw("wmf", largest);
  ASSERT_TRUE(at.ok) << at.error;
  // Probing the pixels shows that the file was drawn and not merely accepted.
  ExpectPicture(at.image, 1, 1, "padded WMF");
  Bytes over = largest;
  // One byte over the limit is enough to be refused.
  over.push_back(0);
  const Drawn refused = Draw("wmf", over);
  EXPECT_FALSE(refused.ok);
  EXPECT_THAT(refused.error, ::testing::HasSubstr("too large"));
}

// A placeable metafile of the band's colour all over with `text` written
// on it in white, 40 units high, from 4,8.
Bytes TextWmf(const std::string& text) {
  using namespace fx::detail;
  // Created objects take the lowest free number, and nothing is deleted here, so pen, brush and
  // font are 0, 1 and 2 in that order. The select records rely on it.
  std::vector<std::uint8_t> r;
  WmfRecord(r, 0x020B, {0, 0});
  WmfRecord(r, 0x020C, {fx::kHeight, fx::kWidth});
  WmfRecord(r, 0x02FA, {5, 0, 0, 0, 0});  // null pen: object 0
  WmfRecord(r, 0x012D, {0});
  WmfSolidBrush(r, fx::kBandColour);      // object 1
  WmfRecord(r, 0x012D, {1});
  WmfShape(r, 0x041B, {0, 0, fx::kWidth, fx::kHeight});
  // CREATEFONTINDIRECT: height, width, escapement, orientation, weight,
  // four pairs of flag bytes, then the face name: object 2.
  std::vector<int> font = {-40, 0, 0, 0, 700, 0, 0, 0, 0};
  const std::string face = "Arial";
  // The face name fills 32 bytes, two characters to a word with the first in the low byte: "Ar"
  // becomes 0x7241. The rest is zero.
  for (std::size_t i = 0; i < 32; i += 2)
    font.push_back((i < face.size() ? face[i] : 0) | ((i + 1 < face.size() ? face[i + 1] : 0) << 8));
  WmfRecord(r, 0x02FB, font);
  WmfRecord(r, 0x012D, {2});
  WmfRecord(r, 0x0209, {0xFFFF, 0x00FF});  // SETTEXTCOLOR white
  // An opaque background would fill a box behind the letters, white by default, and WhitePixels
  // would count it even if no letter were drawn.
  WmfRecord(r, 0x0102, {1});               // SETBKMODE TRANSPARENT
  // The count is in bytes, while the text is padded to whole words, so an odd length gets a zero
  // byte that is not part of the text. The casts to unsigned char matter for bytes such as 0xE9:
  // as a negative char it would set all the higher bits and spoil the second character of its
  // word.
  std::vector<int> out = {static_cast<int>(text.size())};
  for (std::size_t i = 0; i < text.size(); i += 2)
    out.push_back(static_cast<unsigned char>(text[i]) |
                  ((i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0) << 8));
  out.push_back(8);  // y, then x
  out.push_back(4);
  WmfRecord(r, 0x0521, out);  // TEXTOUT
  WmfRecord(r, 0x0000, {});
  Bytes b;
  int checksum = 0;
  for (int w : {0xCDD7, 0x9AC6, 0, 0, 0, fx::kWidth, fx::kHeight, 96, 0, 0}) Put16(b, w), checksum ^= w;
  Put16(b, checksum);
  for (int w : {1, 9, 0x0300}) Put16(b, w);
  Put32(b, static_cast<std::uint32_t>((18 + r.size()) / 2));
  Put16(b, 3);
  // The font record is the largest, with 3 + 25 = 28 words. A text record has 6 words besides its
  // characters, so this holds for texts of up to 44 bytes.
  Put32(b, 3 + static_cast<std::uint32_t>(font.size()));
  Put16(b, 0);
  b.insert(b.end(), r.begin(), r.end());
  return b;
}

std::size_t WhitePixels(const MetafileImage& image) {
  std::size_t n = 0;
  // Counts only opaque pure white, so the smoothed edges of letters are left out.
  for (std::uint32_t c : image.argb) n += c == 0xFFFFFFFFu;
  return n;
}

TEST(MetafileModule, TextIsWrittenAsTextWhateverItHolds) {
  // Markup in a metafile's text is text: it can neither spoil the drawing
  // nor make it refer to a file.
  for (const std::string& text : {std::string("Hi"), std::string("<\"&'>"),
                                 std::string("</text><image xlink:href=\"/etc/passwd\"/>"),
                                 std::string("caf\xE9 \x80 \x01")}) {
    // The last text holds bytes that are not valid UTF-8 and a control character that XML 1.0 does
    // not allow.
    const Drawn d = Draw("wmf", TextWmf(text));
    ASSERT_TRUE(d.ok) << text << ": " << d.error;
    EXPECT_GT(WhitePixels(d.image), 20u) << text;
    // A point below and to the right of the text still has the background's colour, so the text
    // has not upset the rest of the picture.
    EXPECT_EQ(At(d.image, 90, 60), fx::kBandColour) << text;
  }
}

TEST(MetafileLoader, WithoutTheModuleMetafilesAreUnsupportedSaidOnce) {
  // One object serves both calls, since the test is that its second failure, for the other kind of
  // metafile, adds no second message.
  ModuleMetafiles metafiles({"/nonexistent-glimmerset-folder"});
  const Bytes wmf = fx::MakeWmf(true);
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(metafiles.Decode("wmf", wmf, {}), imaging::UnsupportedPicture);
  EXPECT_THROW(metafiles.Decode("emf", fx::MakeEmf(), {}), imaging::UnsupportedPicture);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(said, ::testing::HasSubstr("no metafile pictures: glimmerset-metafile.so is not installed"));
  // The first and the last match are at the same place, so the message occurs once. The check
  // before this one rules out that both searches found nothing.
  EXPECT_EQ(said.find("no metafile pictures"), said.rfind("no metafile pictures")) << said;
}

TEST(MetafileLoader, AModuleOfAnotherBuildIsRefused) {
  std::string why;
  // The right module is in the second folder, yet the result is null: a module that is refused
  // ends the search instead of being passed over.
  EXPECT_EQ(LoadMetafileModule({GS_OTHER_METAFILE_MODULE_DIR, GS_METAFILE_MODULE_DIR}, why), nullptr);
  EXPECT_THAT(why, ::testing::HasSubstr("is not this player's metafile module"));
  ModuleMetafiles metafiles({GS_OTHER_METAFILE_MODULE_DIR});
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(metafiles.Decode("wmf", fx::MakeWmf(true), {}), imaging::UnsupportedPicture);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("not this player's metafile module"));
}

TEST(MetafileLoader, PicturesFromTheModule) {
  App();
  // A folder without a module, unlike one with the wrong module, is passed over for the next.
  ModuleMetafiles metafiles({"/nonexistent-glimmerset-folder", GS_METAFILE_MODULE_DIR});
  const imaging::Picture p = metafiles.Decode("emf", fx::MakeEmf(), {192, 128});
  EXPECT_EQ(p.Width(), 192);
  EXPECT_EQ(p.NaturalWidth(), fx::kWidth);
  EXPECT_EQ(p.NaturalHeight(), fx::kHeight);
  // At twice the size, 48,48 is the picture's 24,24 in the red square, and 10,120 is its 5,60
  // below the band.
  EXPECT_EQ(p.pixels.At(48, 48), fx::kSquareColour);
  EXPECT_EQ(p.Alpha(48, 48), 255);
  EXPECT_TRUE(p.Transparent(10, 120));
  // With the module present, bad bytes are a DecodeError. UnsupportedPicture is for metafiles that
  // no module can read.
  EXPECT_THROW(metafiles.Decode("emf", Bytes(10, 0), {}), imaging::DecodeError);
  // A picture the module leaves wholly opaque carries no mask.
  MetafileImage opaque{2, 1, 2, 1, {0xFF102030u, 0xFF405060u}};
  EXPECT_TRUE(PictureFromImage(std::move(opaque)).Opaque());
  // Says 2 x 2 but brings one pixel instead of four. The mismatch has to be an error before
  // anything reads the missing ones.
  MetafileImage short_pixels{2, 2, 2, 2, {0xFF000000u}};
  EXPECT_THROW(PictureFromImage(std::move(short_pixels)), imaging::DecodeError);
}

}  // namespace
}  // namespace gs::qt

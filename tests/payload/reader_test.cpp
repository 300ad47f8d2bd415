/*
 * Checks ReadPayload against saver files laid out by BuildSaver, so the expected values come from
 * a HandSaver and not from the payload writer. The detailed read compares the header fields, then
 * uses MakeLayout and the position functions to cut the stored bytes out of the file again. The
 * refusal cases each damage a fresh file and expect PayloadError, and the last test sweeps byte
 * changes through the final 114 bytes. Several offsets here are sums of FullSaver's sizes, so
 * changing its preview, pictures or background moves them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "payload/reader.h"
#include "payload/saver_builder.h"

namespace gs::payload {
namespace {

using testing::BuildSaver;
using testing::HandSaver;
using testing::HeaderAt;
using testing::Put32At;

// The range must lie inside f, as the iterators are not checked.
std::string Slice(const std::vector<std::uint8_t>& f, std::int64_t at, std::int64_t n) {
  const auto from = f.begin() + static_cast<std::ptrdiff_t>(at);
  return std::string(from, from + static_cast<std::ptrdiff_t>(n));
}

// Sizes matter to the damage cases: the preview takes 58 bytes, the picture section 3 * 16 + 8 + 7
// + 1 = 64 and the background 16. Reserved bytes and entry padding are not zero, so a reader that
// insisted on zeros there would fail.
HandSaver FullSaver() {
  HandSaver s;
  s.preview = testing::TinyBmp();
  s.images = {{".jpg", "JPEGDATA"}, {".MPEG", "video!!"}, {".bmp", "B"}};
  s.background = "background-bytes";
  s.background_ext = ".gif";
  s.melodies = {{".mid", "MThd..."}, {".wav", "RIFFwav"}};
  s.strings[kTitle] = "My \xE9t\xE9 show";  // bytes of the ANSI code page, kept as they are
  s.strings[kAboutText] = "about\r\ntext";
  s.strings[kWebAddress] = "";
  // The length is given because the text starts with a zero byte, where a plain literal would end
  // at once: 2 bytes + 8 letters = 10.
  s.strings[5] = std::string("\0\xFFreserved", 10);
  s.strings[kExitAddress] = "http://example.invalid/";
  s.strings[kDefaultEffects] = std::string("\x01\x03\x66", 3);
  s.reserved_fill = 0xAB;
  return s;
}

TEST(PayloadReader, ReadsHandBuiltSaver) {
  const HandSaver s = FullSaver();
  std::vector<std::uint8_t> file = BuildSaver(s);
  MemorySource src(file);
  const Payload p = ReadPayload(src);
  const PayloadHeader& h = p.header;

  // The file itself stores 12345 in this field, so a match shows that the stored value was not
  // passed through.
  EXPECT_EQ(h.FileSize, static_cast<std::int32_t>(file.size())) << "FileSize is replaced by F";
  EXPECT_EQ(h.ImageCount, 3);
  EXPECT_EQ(h.MelodyCount, 2);
  EXPECT_EQ(h.Seconds, 7);
  EXPECT_EQ(h.DisplayOrder, 2);
  EXPECT_EQ(h.Stretch, 1);
  EXPECT_EQ(h.GradientStyle, 3);
  EXPECT_EQ(h.EffectSpeed, 9);
  EXPECT_EQ(h.BackColor1, 0x00112233u);
  EXPECT_EQ(h.BackColor2, 0x00445566u);
  EXPECT_EQ(h.Loop, 1);
  EXPECT_EQ(h.Mute, 0);
  EXPECT_EQ(h.ShuffleMelody, 5);
  EXPECT_EQ(h.DesktopStart, 0);
  EXPECT_EQ(h.BackgroundExt, ".gif");
  EXPECT_EQ(h.PreviewSize, 58);
  EXPECT_EQ(h.BackgroundSize, 16);
  EXPECT_EQ(p.strings, s.strings);

  // ASSERT ends the test on a wrong count, before the indexing below can run past the end.
  ASSERT_EQ(p.images.size(), 3u);
  EXPECT_EQ(p.images[1].Ext, ".MPEG") << "five characters fill the field with no zero byte";
  ASSERT_EQ(p.melodies.size(), 2u);

  const Layout l = MakeLayout(h);
  EXPECT_EQ(l.payload_start, static_cast<std::int64_t>(s.program.size()));
  EXPECT_EQ(Slice(file, l.payload_start, h.PreviewSize), s.preview);
  EXPECT_EQ(Slice(file, l.background, h.BackgroundSize), s.background);
  for (std::size_t i = 0; i < s.images.size(); ++i) {
    EXPECT_EQ(p.images[i].Ext, s.images[i].ext);
    // Picture offsets count from the payload start and melody offsets from the melody section, so
    // each goes through its own position function. The first picture has offset 58 + 48 = 106 and
    // lies at 16 + 106 = 122 in the file.
    EXPECT_EQ(Slice(file, ImagePosition(l, p.images[i]), p.images[i].Size), s.images[i].bytes);
  }
  for (std::size_t i = 0; i < s.melodies.size(); ++i) {
    EXPECT_EQ(p.melodies[i].Ext, s.melodies[i].ext);
    EXPECT_EQ(Slice(file, MelodyPosition(l, p.melodies[i]), p.melodies[i].Size), s.melodies[i].bytes);
  }
}

TEST(PayloadReader, ReadsEmptySaver) {
  HandSaver s;  // no preview, pictures, background or melodies; all texts empty
  std::vector<std::uint8_t> file = BuildSaver(s);
  MemorySource src(file);
  const Payload p = ReadPayload(src);
  EXPECT_EQ(p.header.ImageCount, 0);
  EXPECT_EQ(p.header.ImageSectionSize, 0);
  EXPECT_EQ(p.header.PreviewSize, 0);
  EXPECT_EQ(p.header.BackgroundSize, 0);
  EXPECT_EQ(p.header.BackgroundExt, "");
  EXPECT_TRUE(p.images.empty());
  EXPECT_TRUE(p.melodies.empty());
  for (const auto& text : p.strings) EXPECT_EQ(text, "");
  const Layout l = MakeLayout(p.header);
  EXPECT_EQ(l.payload_start, static_cast<std::int64_t>(s.program.size()));
  EXPECT_EQ(l.strings, l.header - 24) << "twelve empty records of two bytes";
}

TEST(PayloadReader, VideoExtensions) {
  // Letter case is ignored, but the whole extension has to match: .MPE is one letter short of
  // .MPEG.
  for (const char* e : {".AVI", ".avi", ".MPEG", ".mpeg", ".Mpg"}) EXPECT_TRUE(IsVideoExt(e)) << e;
  for (const char* e : {".jpg", ".mp4", "", ".MPE"}) EXPECT_FALSE(IsVideoExt(e)) << e;
}

struct Malformed {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> damage;
};

class PayloadReaderRefuses : public ::testing::TestWithParam<Malformed> {};

// Each case starts from its own intact file, so the damage is the only reason to refuse. An
// exception of an unrelated type, such as one from an oversized allocation, fails the test too.
TEST_P(PayloadReaderRefuses, WithPayloadError) {
  std::vector<std::uint8_t> file = BuildSaver(FullSaver());
  GetParam().damage(file);
  MemorySource src(file);
  EXPECT_THROW(ReadPayload(src), PayloadError);
}

// Header field offsets from the start of the header.
constexpr std::size_t kPayloadSizeAt = 0, kImageCountAt = 8, kMelodyCountAt = 12,
                      kImageSectionAt = 24, kBackgroundAt = 28, kPreviewAt = 32, kMelodySectionAt = 36;

// The field offset counts from the header start, which HeaderAt finds from the end, so f must
// still hold its 114 closing bytes. Only the low 32 bits of v are stored: -1 becomes four bytes of
// FF.
void SetField(std::vector<std::uint8_t>& f, std::size_t field, std::int64_t v) {
  Put32At(f, HeaderAt(f) + field, v);
}

// The picture table starts after the 16-byte program and the 58-byte preview.
constexpr std::size_t kFirstEntry = 16 + 58;

// Many values sit just past a limit. A payload size of 113 cannot hold the 114 closing bytes; five
// pictures need 80 bytes of table in a 64-byte section; 0x10000000 melodies of 16 bytes come to
// 2^32, which is 0 in 32-bit arithmetic. The names become test names, so they must be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, PayloadReaderRefuses,
    ::testing::Values(
        Malformed{"BareProgram", [](auto& f) { f = std::vector<std::uint8_t>(500, 'M'); }},
        Malformed{"Empty", [](auto& f) { f.clear(); }},
        Malformed{"ShorterThanTrailer", [](auto& f) { f.erase(f.begin(), f.end() - 113); }},
        Malformed{"TruncatedEnd", [](auto& f) { f.pop_back(); }},
        Malformed{"WrongMark", [](auto& f) { f.back() = 'T'; }},
        Malformed{"OnlyTrailerLeft", [](auto& f) { f.erase(f.begin(), f.end() - 114); }},
        Malformed{"PayloadSizeNegative", [](auto& f) { SetField(f, kPayloadSizeAt, -1); }},
        Malformed{"PayloadSizeBelowTrailer", [](auto& f) { SetField(f, kPayloadSizeAt, 113); }},
        Malformed{"PayloadSizePastStart", [](auto& f) { SetField(f, kPayloadSizeAt, std::int64_t(f.size()) + 1); }},
        Malformed{"PayloadSizeHuge", [](auto& f) { SetField(f, kPayloadSizeAt, 0x7FFFFFFF); }},
        Malformed{"ImageCountNegative", [](auto& f) { SetField(f, kImageCountAt, -1); }},
        Malformed{"ImageCountHuge", [](auto& f) { SetField(f, kImageCountAt, 0x7FFFFFFF); }},
        Malformed{"ImageCountBeyondSection", [](auto& f) { SetField(f, kImageCountAt, 5); }},
        Malformed{"MelodyCountHuge", [](auto& f) { SetField(f, kMelodyCountAt, 0x10000000); }},
        Malformed{"PreviewSizeNegative", [](auto& f) { SetField(f, kPreviewAt, -58); }},
        Malformed{"PreviewSizeHuge", [](auto& f) { SetField(f, kPreviewAt, 0x7FFFFFFF); }},
        Malformed{"ImageSectionNegative", [](auto& f) { SetField(f, kImageSectionAt, -16); }},
        Malformed{"BackgroundHuge", [](auto& f) { SetField(f, kBackgroundAt, 0x7FFFFF00); }},
        Malformed{"SectionsOverflow32Bits",
                  [](auto& f) {
                    // Each size is a valid positive 32-bit number, but the sum 0xFFFFFFFE reads as
                    // -2 in signed 32 bits, so a bounds check done in that width could pass.
                    SetField(f, kBackgroundAt, 0x7FFFFFFF);
                    SetField(f, kMelodySectionAt, 0x7FFFFFFF);
                  }},
        Malformed{"PictureOffsetNegative", [](auto& f) { Put32At(f, kFirstEntry, -1); }},
        Malformed{"PictureSizeNegative", [](auto& f) { Put32At(f, kFirstEntry + 4, -8); }},
        Malformed{"PictureSizePastEnd", [](auto& f) { Put32At(f, kFirstEntry + 4, 0x7FFFFFFF); }},
        Malformed{"PictureOffsetPastSection", [](auto& f) { Put32At(f, kFirstEntry, 100000); }},
        Malformed{"PictureInsidePreview", [](auto& f) { Put32At(f, kFirstEntry, 0); }},
        // The last picture, "B", ends where the background starts; one byte
        // more reaches into it.
        Malformed{"PictureEndsOneByteInsideBackground", [](auto& f) { Put32At(f, kFirstEntry + 32 + 4, 2); }},
        Malformed{"MelodySizePastSection",
                  [](auto& f) {
                    // The melody table follows program, preview, picture
                    // section (48 + 16 bytes) and background.
                    Put32At(f, 16 + 58 + 48 + 16 + 16 + 4, 1000);
                  }},
        Malformed{"StringRunsIntoHeader",
                  [](auto& f) {
                    // The last record holds 3 bytes just before the header.
                    const std::size_t at = HeaderAt(f) - 3 - 2;
                    // With both length bytes at FF the record claims 65535 bytes where 3 are left.
                    f[at] = 0xFF;
                    f[at + 1] = 0xFF;
                  }}),
    [](const ::testing::TestParamInfo<Malformed>& p) { return std::string(p.param.name); });

// Every single-byte change in the header and mark either still reads or is
// refused with PayloadError; nothing else escapes and, under the sanitizers,
// nothing reads out of bounds.
TEST(PayloadReader, SurvivesEveryHeaderByteChange) {
  const std::vector<std::uint8_t> good = BuildSaver(FullSaver());
  int refused = 0;
  // 114 positions with 5 values each give 570 files. Where the value equals the byte already
  // there, the file is unchanged and still reads.
  for (std::size_t at = good.size() - 114; at < good.size(); ++at) {
    for (const int v : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      std::vector<std::uint8_t> f = good;
      f[at] = static_cast<std::uint8_t>(v);
      MemorySource src(f);
      try {
        ReadPayload(src);
      } catch (const PayloadError&) {
        ++refused;
      }
    }
  }
  // Keeps the sweep from passing when no change was noticed at all.
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace gs::payload

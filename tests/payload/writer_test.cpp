/*
 * Compares WriteSaver with the independent BuildSaver: the fixture keeps one HandSaver, which
 * Content turns into writer input and BuildSaver into the expected file. A test changes hand first
 * and calls Content afterwards, so both sides describe the same saver. Other tests read the output
 * back with ReadPayload, follow the progress reports, or expect PayloadError with nothing written.
 * The sources that a SaverContent points to belong to the fixture and last until the next Content
 * call.
 */
#include <gtest/gtest.h>

#include <deque>

#include "payload/reader.h"
#include "payload/saver_builder.h"
#include "payload/writer.h"

namespace gs::payload {
namespace {

// A view, not a copy: s must outlive it and stay unchanged.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The same content as a hand-built saver and as writer input.
class PayloadWriterTest : public ::testing::Test {
 protected:
  PayloadWriterTest() {
    hand.preview = testing::TinyBmp();
    hand.images = {{".jpg", "JPEGDATA"}, {".MPEG", "video!!"}};
    hand.background = "background-bytes";
    hand.background_ext = ".gif";
    hand.melodies = {{".mid", "MThd..."}};
    hand.strings[kTitle] = "Title";
    // A length of 300 needs both bytes of the stored length, 2C 01.
    hand.strings[kAboutText] = std::string(300, 'a');
    hand.strings[kDefaultEffects] = "\x01\x02";
    // The padding would be EE by default; the byte comparison needs the zeros that the writer puts
    // there.
    hand.entry_padding = 0;
    hand.reserved_fill = 0;
  }

  SaverContent Content() {
    // Leaves the pointers in an earlier SaverContent dangling, so use one before asking for the
    // next.
    sources.clear();
    // emplace_back on a deque leaves references to existing elements valid; a vector could move
    // them and break the pointers already handed out.
    auto add = [&](const std::string& s) { return &sources.emplace_back(Bytes(s)); };
    SaverContent c;
    c.preview = hand.preview.empty() ? nullptr : add(hand.preview);
    for (const auto& it : hand.images) c.images.push_back({it.ext, add(it.bytes)});
    // The extension travels only with a background, so clearing the bytes alone also drops it from
    // the writer input.
    if (!hand.background.empty()) {
      c.background = add(hand.background);
      c.background_ext = hand.background_ext;
    }
    for (const auto& it : hand.melodies) c.melodies.push_back({it.ext, add(it.bytes)});
    c.strings = hand.strings;
    c.defaults.Seconds = hand.seconds;
    c.defaults.DisplayOrder = hand.order;
    c.defaults.Stretch = hand.stretch;
    c.defaults.GradientStyle = hand.gradient;
    c.defaults.EffectSpeed = hand.speed;
    c.defaults.BackColor1 = hand.colour1;
    c.defaults.BackColor2 = hand.colour2;
    c.defaults.Loop = hand.loop;
    c.defaults.Mute = hand.mute;
    c.defaults.ShuffleMelody = hand.shuffle;
    c.defaults.DesktopStart = hand.desktop;
    return c;
  }

  std::vector<std::uint8_t> Write(const SaverContent& c) {
    MemorySource program(Bytes(hand.program));
    MemorySink out;
    WriteSaver(out, program, c);
    return out.Bytes();
  }

  testing::HandSaver hand;
  std::deque<MemorySource> sources;
};

TEST_F(PayloadWriterTest, WritesTheLayoutByteForByte) {
  const std::vector<std::uint8_t> written = Write(Content());
  // The writer stores the true file size, known only now, while hand still holds 12345 for it.
  hand.stored_file_size = static_cast<std::int32_t>(written.size());
  EXPECT_EQ(written, testing::BuildSaver(hand));
}

TEST_F(PayloadWriterTest, WritesMinimalSaverByteForByte) {
  hand.preview.clear();
  hand.images.clear();
  hand.background.clear();
  hand.background_ext.clear();
  hand.melodies.clear();
  hand.strings = {};
  // Only the fixed parts remain: 16 program bytes, 24 for twelve empty texts and 114 at the end,
  // 154 in all.
  const std::vector<std::uint8_t> written = Write(Content());
  hand.stored_file_size = static_cast<std::int32_t>(written.size());
  EXPECT_EQ(written, testing::BuildSaver(hand));
}

TEST_F(PayloadWriterTest, ReadsBackEveryFieldTextAndItem) {
  const std::vector<std::uint8_t> file = Write(Content());
  MemorySource src(file);
  const Payload p = ReadPayload(src);
  EXPECT_EQ(p.strings, hand.strings);
  EXPECT_EQ(p.header.BackgroundExt, ".gif");
  EXPECT_EQ(p.header.Seconds, hand.seconds);
  EXPECT_EQ(p.header.ShuffleMelody, hand.shuffle);
  const Layout l = MakeLayout(p.header);
  auto slice = [&](std::int64_t at, std::int64_t n) {
    const auto from = file.begin() + static_cast<std::ptrdiff_t>(at);
    return std::string(from, from + static_cast<std::ptrdiff_t>(n));
  };
  EXPECT_EQ(slice(0, l.payload_start), hand.program);
  EXPECT_EQ(slice(l.payload_start, p.header.PreviewSize), hand.preview);
  EXPECT_EQ(slice(l.background, p.header.BackgroundSize), hand.background);
  ASSERT_EQ(p.images.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(slice(ImagePosition(l, p.images[i]), p.images[i].Size), hand.images[i].bytes);
  ASSERT_EQ(p.melodies.size(), 1u);
  EXPECT_EQ(slice(MelodyPosition(l, p.melodies[0]), p.melodies[0].Size), hand.melodies[0].bytes);
}

TEST_F(PayloadWriterTest, ReportsProgressUpToTheTotal) {
  MemorySource program(Bytes(hand.program));
  MemorySink out;
  std::int64_t last = 0, total = 0;
  bool monotonic = true;
  WriteSaver(out, program, Content(), [&](std::int64_t done, std::int64_t all) {
    // A repeated value is allowed and only a step back fails. The total is taken from the last
    // call.
    monotonic = monotonic && done >= last;
    last = done;
    total = all;
  });
  EXPECT_TRUE(monotonic);
  EXPECT_EQ(last, static_cast<std::int64_t>(out.Bytes().size()));
  EXPECT_EQ(total, last);
}

struct Refusal {
  const char* name;
  std::function<void(testing::HandSaver&)> change;
};

// PayloadWriterTest already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PayloadWriterRefuses : public PayloadWriterTest,
                             public ::testing::WithParamInterface<Refusal> {};

TEST_P(PayloadWriterRefuses, AndWritesNothing) {
  GetParam().change(hand);
  MemorySource program(Bytes(hand.program));
  MemorySink out;
  EXPECT_THROW(WriteSaver(out, program, Content()), PayloadError);
  // The refusal has to come before the first byte goes out, so that a failed write leaves no
  // partial saver.
  EXPECT_TRUE(out.Bytes().empty());
}

// Each change breaks one rule, for example six characters for the five-byte extension field, 65536
// bytes where the two-byte length ends at 65535, or a preview that does not start with BM.
INSTANTIATE_TEST_SUITE_P(
    Cases, PayloadWriterRefuses,
    ::testing::Values(
        Refusal{"PictureExtensionTooLong", [](auto& h) { h.images[0].ext = ".jpeg2"; }},
        Refusal{"MelodyExtensionTooLong", [](auto& h) { h.melodies[0].ext = ".midi2"; }},
        Refusal{"BackgroundExtensionTooLong", [](auto& h) { h.background_ext = ".gifff"; }},
        Refusal{"TextTooLong", [](auto& h) { h.strings[kAboutText] = std::string(65536, 'x'); }},
        Refusal{"PreviewNotBitmap", [](auto& h) { h.preview = "GIF89a not a bitmap at all, really"; }},
        Refusal{"EmptyPicture", [](auto& h) { h.images[1].bytes.clear(); }},
        Refusal{"GradientOutOfRange", [](auto& h) { h.gradient = 9; }}),
    [](const ::testing::TestParamInfo<Refusal>& p) { return std::string(p.param.name); });

TEST_F(PayloadWriterTest, AcceptsLongestTextAndExtension) {
  // Both values sit exactly on the limit: 65535 is stored as FF FF, and ".jpeg" fills all five
  // bytes of its field.
  hand.strings[kAboutText] = std::string(65535, 'x');
  hand.images[0].ext = ".jpeg";
  const std::vector<std::uint8_t> file = Write(Content());
  MemorySource src(file);
  const Payload p = ReadPayload(src);
  EXPECT_EQ(p.strings[kAboutText].size(), 65535u);
  EXPECT_EQ(p.images[0].Ext, ".jpeg");
}

}  // namespace
}  // namespace gs::payload

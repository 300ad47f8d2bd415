/*
 * Checks the conversion between Windows-1252 bytes and QString in both directions, and the turning
 * of a title into a file name. Tables of cases drive the parameterised tests, while the plain
 * tests add properties that span several calls: bytes survive decoding followed by encoding, and
 * different titles keep different names. The tests share no state and can run in any order.
 */
#include "qt/text.h"

#include <gtest/gtest.h>

namespace gs::qt {
namespace {

TEST(Windows1252, DecodesTheMarksAndLatin1) {
  EXPECT_EQ(FromWindows1252("plain"), QStringLiteral("plain"));
  // A hex escape takes in every hex digit that follows it, so the space, the q or the closing
  // quote is what ends each byte here.
  EXPECT_EQ(FromWindows1252("\x80 \x85 \x93q\x94 \x99"), QString::fromUtf8("\u20AC \u2026 \u201Cq\u201D \u2122"));
  EXPECT_EQ(FromWindows1252("caf\xE9 \xFF"), QString::fromUtf8("caf\u00E9 \u00FF"));
  EXPECT_EQ(FromWindows1252("\x81\x8D"), QString::fromUtf8("\uFFFD\uFFFD"));
}

struct EncodeCase {
  const char* utf8;
  std::string bytes;
};

class ToCodePage : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(ToCodePage, WritesWhatTheSaverReadsBack) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(ToWindows1252(QString::fromUtf8(c.utf8)), c.bytes);
}

// The unassigned bytes and characters outside the code page become '?', so
// that what is written never decodes as something else.
INSTANTIATE_TEST_SUITE_P(Texts, ToCodePage,
                         ::testing::Values(EncodeCase{"plain", "plain"},
                                           EncodeCase{"\u20AC \u2026 \u201Cq\u201D \u2122", "\x80 \x85 \x93q\x94 \x99"},
                                           EncodeCase{"caf\u00E9 \u00FF \u00A0", "caf\xE9 \xFF \xA0"},
                                           EncodeCase{"\u0080\u009F", "??"}, EncodeCase{"\uFFFD\u65E5", "??"}));

TEST(Windows1252, RoundTripsEveryAssignedByte) {
  std::string all;
  for (int b = 1; b < 256; ++b) {
    // A skipped byte such as 0x81 decodes to U+FFFD, which is written back as '?', so it could not
    // survive the trip.
    if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) all += static_cast<char>(b);
  }
  EXPECT_EQ(ToWindows1252(FromWindows1252(all)), all);
}

struct NameCase {
  std::string title;
  std::string expected_start;
  // True where nine more characters must follow expected_start: "A/B" gives "A_B" and a length of
  // 3 + 9 = 12, and 200 x's give 80 + 9 = 89.
  bool hashed;
};

class SafeNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeNames, StayPlainNames) {
  const NameCase& c = GetParam();
  const std::string name = SafeFileName(c.title);
  EXPECT_EQ(name.rfind(c.expected_start, 0), 0u) << name;
  EXPECT_EQ(name.size(), c.expected_start.size() + (c.hashed ? 9u : 0u)) << name;
  EXPECT_EQ(name.find('/'), std::string::npos);
  EXPECT_NE(name.front(), '.');
}

INSTANTIATE_TEST_SUITE_P(Titles, SafeNames,
                         ::testing::Values(NameCase{"My Show 2", "My Show 2", false},
                                           NameCase{"../../etc/passwd", "_.._etc_passwd", true},
                                           NameCase{"A/B", "A_B", true}, NameCase{"", "untitled", true},
                                           NameCase{"...", "untitled", true},
                                           NameCase{"caf\xE9", "caf_", true},
                                           NameCase{std::string(200, 'x'), std::string(80, 'x'), true}));

TEST(SafeNames, DifferentTitlesDifferentNames) {
  // The name for "A/B" starts with "A_B", so only what follows can keep it apart from the title
  // "A_B".
  EXPECT_NE(SafeFileName("A/B"), SafeFileName("A_B"));
  EXPECT_NE(SafeFileName("A/B"), SafeFileName("A\\B"));
  EXPECT_EQ(SafeFileName("A/B"), SafeFileName("A/B"));
}

}  // namespace
}  // namespace gs::qt

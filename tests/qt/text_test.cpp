#include "qt/text.h"

#include <gtest/gtest.h>

namespace gs::qt {
namespace {

TEST(Windows1252, DecodesTheMarksAndLatin1) {
  EXPECT_EQ(FromWindows1252("plain"), QStringLiteral("plain"));
  EXPECT_EQ(FromWindows1252("\x80 \x85 \x93q\x94 \x99"), QString::fromUtf8("\u20AC \u2026 \u201Cq\u201D \u2122"));
  EXPECT_EQ(FromWindows1252("caf\xE9 \xFF"), QString::fromUtf8("caf\u00E9 \u00FF"));
  EXPECT_EQ(FromWindows1252("\x81\x8D"), QString::fromUtf8("\uFFFD\uFFFD"));
}

struct NameCase {
  std::string title;
  std::string expected_start;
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
  EXPECT_NE(SafeFileName("A/B"), SafeFileName("A_B"));
  EXPECT_NE(SafeFileName("A/B"), SafeFileName("A\\B"));
  EXPECT_EQ(SafeFileName("A/B"), SafeFileName("A/B"));
}

}  // namespace
}  // namespace gs::qt

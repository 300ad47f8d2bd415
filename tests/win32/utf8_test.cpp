/*
 * Checks the UTF-8 to UTF-16 conversions in both directions against fixed texts. One shared table
 * drives the exact conversions and the round trip, while two tables of malformed input, one per
 * direction, must each end in an EncodingError. The tests share no changing state, so they can run
 * in any order.
 */
#include "win32/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gs::win32 {
namespace {

struct Pair {
  const char* what;
  // Strings that carry their own length, so the row built with an explicit 3 keeps all of "a\0b";
  // a plain literal would end after "a".
  std::string utf8;
  std::wstring utf16;
};

// Each text as the core keeps it and as the system's wide calls take it.
const std::vector<Pair>& Pairs() {
  static const std::vector<Pair> pairs = {
      {"empty", "", L""},
      {"ASCII path", "C:\\windows\\Screen Saver Wallpaper.bmp", L"C:\\windows\\Screen Saver Wallpaper.bmp"},
      {"Greek", "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1", L"\u03A9\u03BC\u03AD\u03B3\u03B1"},
      {"Cyrillic", "\xD0\x94\xD0\xBE\xD0\xBC", L"\u0414\u043E\u043C"},
      {"CJK", "\xE6\x9D\xB1\xE4\xBA\xAC", L"\u6771\u4EAC"},
      {"Latin-1 letters, which the ANSI code page holds too", "\xC3\xA9t\xC3\xA9", L"\u00E9t\u00E9"},
      {"outside the basic plane: a surrogate pair", "\xF0\x9D\x84\x9E", L"\xD834\xDD1E"},
      {"a temporary file in a folder of three scripts",
       "C:\\users\\\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xD0\x94\xD0\xBE\xD0\xBC \xE6\x9D\xB1\xE4\xBA\xAC\\SSIMG.jpg",
       L"C:\\users\\\u03A9\u03BC\u03AD\u03B3\u03B1 \u0414\u043E\u043C \u6771\u4EAC\\SSIMG.jpg"},
      {"a zero inside is kept, not an end", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  return pairs;
}

TEST(Utf8, WidensAndNarrowsEachScriptExactly) {
  for (const Pair& p : Pairs()) {
    SCOPED_TRACE(p.what);
    // Lengths differ by script: "Дом" is 6 bytes but 3 units, and U+1D11E is 4 bytes but the 2
    // units D834 DD1E.
    EXPECT_EQ(WidenUtf8(p.utf8), p.utf16);
    EXPECT_EQ(NarrowToUtf8(p.utf16), p.utf8);
    EXPECT_EQ(NarrowToUtf8(WidenUtf8(p.utf8)), p.utf8);
  }
}

TEST(Utf8, RefusesMalformedUtf8InsteadOfGuessing) {
  // Some literals are split because a hex escape takes every hex digit after it: unsplit, "\x9D"
  // "abc" would read as one oversized escape.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"stray continuation byte", "C:\\\x80.bmp"},
      {"two-byte sequence cut off at the end", "C:\\\xCE"},
      {"three-byte sequence cut off before ASCII", "\xE6\x9D" "abc"},
      {"overlong form of '/'", "\xC0\xAF"},
      {"byte that never occurs", "a\xFF" "b"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
      {"a surrogate encoded on its own", "\xED\xA0\x80"},
      {"a text in the ANSI code page, not UTF-8", "caf\xE9.jpg"},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    try {
      const std::wstring got = WidenUtf8(bytes);
      // Reached only when nothing was thrown, so acceptance itself is the failure.
      ADD_FAILURE() << "converted to " << got.size() << " UTF-16 units";
    } catch (const EncodingError& e) {
      EXPECT_NE(std::string(e.what()).find("not valid UTF-8"), std::string::npos) << e.what();
    }
  }
}

TEST(Utf8, RefusesUnpairedSurrogates) {
  const std::vector<std::pair<const char*, std::wstring>> cases = {
      {"high surrogate at the end", L"C:\\a\xD834"},
      {"low surrogate alone", L"a\xDD1E" L"b"},
      {"two high surrogates", L"\xD834\xD834"},
  };
  for (const auto& [what, units] : cases) {
    SCOPED_TRACE(what);
    // Only the exception type is checked here, not its text.
    EXPECT_THROW(NarrowToUtf8(units), EncodingError);
  }
}

}  // namespace
}  // namespace gs::win32

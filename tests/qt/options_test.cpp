/*
 * Checks how a command line becomes an Options value, and which switches the core is then given.
 * Each accepted line runs through ParseOptions and on into CoreArguments, so one table row pins
 * both steps; a refused line has to throw OptionsError. The window number parser and the writer of
 * xscreensaver entries are called directly.
 */
#include "qt/options.h"

#include <gtest/gtest.h>

namespace gs::qt {
namespace {

// Rows fill this by position, so a reordered field changes the meaning of the whole table.
struct OptionsCase {
  std::vector<std::string> args;
  std::string xscreensaver_window;
  RunMode mode;
  // Stays 0 in the modes that draw in no foreign window.
  std::uintptr_t window;
  // Only a preview passes its window on to the core, in decimal; an embedded show gets a plain /s.
  std::vector<std::string> core;
};

class OptionsTable : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(OptionsTable, ModeWindowAndCoreSwitches) {
  const OptionsCase& c = GetParam();
  const Options o = ParseOptions(c.args, c.xscreensaver_window);
  EXPECT_EQ(o.mode, c.mode);
  EXPECT_EQ(o.window, c.window);
  // Compared with a constant, so each row has to name show.scr, before or after the switches.
  EXPECT_EQ(o.saver, "show.scr");
  EXPECT_EQ(CoreArguments(o), c.core);
}

// The xscreensaver window turns a bare or --root line into an embedded show, but yields to
// --window, and an unreadable one is ignored instead of refused. Window numbers may be
// hexadecimal: 0x2a is 2 * 16 + 10 = 42.
INSTANTIATE_TEST_SUITE_P(
    Lines, OptionsTable,
    ::testing::Values(OptionsCase{{"show.scr"}, "", RunMode::FullScreen, 0, {"/s"}},
                      OptionsCase{{"--window", "show.scr"}, "", RunMode::Window, 0, {"/s"}},
                      OptionsCase{{"show.scr", "--config"}, "", RunMode::Config, 0, {"/c"}},
                      OptionsCase{{"--preview-in", "4711", "show.scr"}, "", RunMode::Preview, 4711, {"/p", "4711"}},
                      OptionsCase{{"--window-id", "0x2a", "show.scr"}, "", RunMode::Embedded, 42, {"/s"}},
                      OptionsCase{{"-window-id", "42", "show.scr"}, "", RunMode::Embedded, 42, {"/s"}},
                      OptionsCase{{"--root", "show.scr"}, "", RunMode::Root, 0, {"/s"}},
                      OptionsCase{{"-root", "show.scr"}, "0x400007", RunMode::Embedded, 0x400007, {"/s"}},
                      // xscreensaver-settings' preview: the entry's line with its window added.
                      OptionsCase{{"--root", "show.scr", "--window-id", "0x400EE5"}, "0x400EE5", RunMode::Embedded,
                                  0x400EE5, {"/s"}},
                      OptionsCase{{"-window-id", "42", "-root", "show.scr"}, "", RunMode::Embedded, 42, {"/s"}},
                      OptionsCase{{"show.scr"}, "0x400007", RunMode::Embedded, 0x400007, {"/s"}},
                      OptionsCase{{"--window", "show.scr"}, "0x400007", RunMode::Window, 0, {"/s"}},
                      OptionsCase{{"show.scr"}, "garbage", RunMode::FullScreen, 0, {"/s"}}));

class BadOptions : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadOptions, AreRefused) { EXPECT_THROW(ParseOptions(GetParam(), ""), OptionsError); }

// Two modes on one line clash, yet --root beside --window-id is accepted in the table above. A
// window of 0 is refused although it is a number.
INSTANTIATE_TEST_SUITE_P(Lines, BadOptions,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"--window"},
                                           std::vector<std::string>{"--window-id", "show.scr"},
                                           std::vector<std::string>{"--window-id", "0", "show.scr"},
                                           std::vector<std::string>{"--window-id", "12ab", "show.scr"},
                                           std::vector<std::string>{"--preview-in"},
                                           std::vector<std::string>{"--window", "--config", "show.scr"},
                                           std::vector<std::string>{"--window", "--window-id", "42", "show.scr"},
                                           std::vector<std::string>{"--root", "--preview-in", "42", "show.scr"},
                                           std::vector<std::string>{"--fullscreen", "show.scr"},
                                           std::vector<std::string>{"a.scr", "b.scr"}));

TEST(WindowId, DecimalAndHexadecimal) {
  EXPECT_EQ(ParseWindowId("12"), 12u);
  EXPECT_EQ(ParseWindowId("0x1c00003"), 0x1c00003u);
  EXPECT_EQ(ParseWindowId(" 0X1F\n"), 0x1Fu);
  EXPECT_EQ(ParseWindowId("0x"), std::nullopt);
  EXPECT_EQ(ParseWindowId("-5"), std::nullopt);
  // This is bit 29, and X resource ids keep their top three bits clear.
  EXPECT_EQ(ParseWindowId("0x20000000"), std::nullopt);
}

TEST(XscreensaverEntry, QuotesPathsAndCleansTheTitle) {
  EXPECT_EQ(XscreensaverEntry("My Show", "/usr/bin/glimmerset-player", "/home/a/My Show.scr"),
            "\"My Show\" '/usr/bin/glimmerset-player' --root '/home/a/My Show.scr' \\n\\");
  // The title loses its quotes, backslash and line break. In the path, the apostrophe closes the
  // shell quoting, follows escaped, and opens it again, so the semicolon stays part of the name.
  EXPECT_EQ(XscreensaverEntry("Say \"hi\"\\\n", "/p", "/it's; rm -rf ~.scr"),
            "\"Say hi\" '/p' --root '/it'\\''s; rm -rf ~.scr' \\n\\");
  // A title with nothing left after cleaning falls back to a fixed name.
  EXPECT_EQ(XscreensaverEntry("\"\"", "/p", "/s"), "\"Glimmerset\" '/p' --root '/s' \\n\\");
}

}  // namespace
}  // namespace gs::qt

// The configuration panel's values and the About window's texts.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fake_platform.h"
#include "settings/about_window.h"
#include "settings/config_panel.h"
#include "settings/effect_list.h"
#include "support/memory_registry.h"

namespace gs::settings {
namespace {

using platform::MemoryRegistry;

// Fills the fake panel from settings and reads it back with SettingsFromPanel, so it covers both
// directions at once. Three values lie outside what the controls hold and come back changed:
// Seconds 0 as 1, Stretch 3 as -1 and EffectSpeed 12 as 10.
TEST(ConfigPanel, ValuesOutsideTheControlsLimitsAndTheRoundTrip) {
  MemoryRegistry registry;
  platform::FakeFileSystem files(std::filesystem::temp_directory_path(), std::filesystem::temp_directory_path());
  platform::FakePlatform p(registry, files);
  SaverSettings s;
  s.Seconds = 0;
  s.Stretch = 3;
  s.DisplayOrder = 2;
  s.EffectSpeed = 12;
  s.DesktopStart = true;
  s.Mute = true;
  s.ShuffleMelody = true;  // with Loop off, so a swap of the two shows
  s.Loop = false;
  // The braces build a string of three bytes, one code for each checked item, not text digits.
  s.Effect = {1, 3, 102};
  FillPanel(p.Panel(), s);
  const SaverSettings back = SettingsFromPanel(p.Panel());
  EXPECT_EQ(back.Seconds, 1);
  EXPECT_EQ(back.Stretch, -1);  // no selection is written as -1
  EXPECT_EQ(back.DisplayOrder, 2);
  EXPECT_EQ(back.EffectSpeed, 10);
  EXPECT_TRUE(back.DesktopStart);
  EXPECT_TRUE(back.Mute);
  EXPECT_FALSE(back.Loop);
  EXPECT_TRUE(back.ShuffleMelody);
  EXPECT_EQ(back.Effect, s.Effect);
  // Code 103 is one past the last of the 102 items. A bad code is refused with an exception, not
  // clamped as the numbers are.
  s.Effect = std::string(1, static_cast<char>(103));
  EXPECT_THROW(FillPanel(p.Panel(), s), EffectListError);
}

struct SecondsCase {
  const char* text;
  int seconds;
};

class SecondsField : public ::testing::TestWithParam<SecondsCase> {};

// The whole text has to be one number, with blanks allowed only around it: " 12 " gives 12, but "1
// 2" and "12a" give 1. The long row of nines fits no 64-bit integer and must still count as too
// large, giving 60, not as unreadable, giving 1.
TEST_P(SecondsField, ANumberOutsideGoesToTheNearerBoundAndOtherTextCountsAsOne) {
  EXPECT_EQ(SecondsFromText(GetParam().text), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(Texts, SecondsField,
                         ::testing::Values(SecondsCase{"5", 5}, SecondsCase{"60", 60}, SecondsCase{"61", 60},
                                           SecondsCase{"99999999999999999999999", 60}, SecondsCase{"1", 1},
                                           SecondsCase{"0", 1}, SecondsCase{"-7", 1}, SecondsCase{"+12", 12},
                                           SecondsCase{" 12 ", 12}, SecondsCase{"012", 12}, SecondsCase{"", 1},
                                           SecondsCase{"abc", 1}, SecondsCase{"12a", 1}, SecondsCase{"1 2", 1},
                                           SecondsCase{"-", 1}, SecondsCase{"4.5", 1}));

TEST(ConfigPanel, TheSliderAndTheFieldKeepTheirRanges) {
  EXPECT_EQ(ClampSeconds(0), 1);
  EXPECT_EQ(ClampSeconds(61), 60);
  // The low 32 bits of this value are zero, so narrowing it to int before clamping would give 1
  // instead of 60.
  EXPECT_EQ(ClampSeconds(1LL << 40), 60);
  EXPECT_EQ(ClampSeconds(33), 33);
  EXPECT_EQ(ClampEffectSpeed(0), 1);
  EXPECT_EQ(ClampEffectSpeed(11), 10);
  EXPECT_EQ(ClampEffectSpeed(-(1LL << 40)), 1);
  EXPECT_EQ(ClampEffectSpeed(7), 7);
}

TEST(ConfigPanel, TheTwoDemoPicturesDifferAndTheListHasEveryName) {
  EXPECT_NE(DemoPicture1(), DemoPicture2());
  EXPECT_EQ(DemoPicture1().Width(), 119);
  EXPECT_EQ(DemoPicture1().Height(), 95);
  const auto names = EffectListNames();
  // An assertion that stops the test, because front() and back() on an empty list are undefined.
  ASSERT_EQ(names.size(), 102u);
  EXPECT_EQ(names.front(), "Slide From Up Left");
  EXPECT_EQ(names.back(), "Sweep From Outside In");
}

TEST(AboutWindow, EmptyTextsKeepTheDesignCaptions) {
  MemoryRegistry registry;
  platform::FakeFileSystem files(std::filesystem::temp_directory_path(), std::filesystem::temp_directory_path());
  platform::FakePlatform p(registry, files);
  // Value-initialised, so the first call sees only empty texts. The second call on the same window
  // then has to replace the captions left by the first.
  payload::PayloadStrings strings{};
  AboutFormShow(p.About(), strings);
  EXPECT_EQ(p.about().title, "Screen Saver");
  EXPECT_EQ(p.about().text, "Created by Unknown Author");
  EXPECT_FALSE(p.about().link_visible);
  strings[payload::kTitle] = "Sea";
  strings[payload::kAboutText] = "By A";
  strings[payload::kWebAddress] = "https://a.example/";
  AboutFormShow(p.About(), strings);
  EXPECT_EQ(p.about().title, "Sea");
  EXPECT_EQ(p.about().text, "By A");
  EXPECT_EQ(p.about().link, "https://a.example/");
}

}  // namespace
}  // namespace gs::settings

// Preview and configuration sessions on the fake platform.
#include <gtest/gtest.h>

#include "settings/effect_list.h"
#include "shell/session.h"

namespace gs::shell::testing {
namespace {

TEST(PreviewSession, ThePreviewPictureIsStretchedOverTheWindow) {
  Session s(152, 112);
  SaverPlan plan;
  // The plan has a show picture as well, which must not appear: the preview shows only its own
  // picture.
  plan.images.push_back(Picture(kColours[0]));
  plan.strings[payload::kExitAddress] = "https://exit.example/";
  // 300 x 200: left half red, right half blue.
  gfx::Bitmap preview(300, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) preview.At(x, y) = x < 150 ? gfx::Rgb(255, 0, 0) : gfx::Rgb(0, 0, 255);
  plan.preview = Item{".bmp", imaging::EncodeBmp24(preview)};
  s.Write(plan);
  s.Start({"/p", "1234"});
  EXPECT_TRUE(s.Window().PreviewMode);
  EXPECT_NE(std::find(s.platform.log.begin(), s.platform.log.end(), "embed 1234 screen"), s.platform.log.end());
  const gfx::Bitmap& shown = s.platform.image().Picture();
  EXPECT_EQ(shown.At(0, 0), gfx::Rgb(255, 0, 0));
  // Columns 75 and 76 are the two sides of the colour edge after scaling 300 columns to 152: 75 *
  // 300 / 152 is 148, still red, and 76 * 300 / 152 is exactly 150, the first blue column.
  EXPECT_EQ(shown.At(75, 111), gfx::Rgb(255, 0, 0));
  EXPECT_EQ(shown.At(76, 0), gfx::Rgb(0, 0, 255));
  EXPECT_EQ(shown.At(151, 111), gfx::Rgb(0, 0, 255));
  // A preview is a still picture inside another program's window, so no timer runs, and input is
  // not watched because it must not end the preview.
  EXPECT_FALSE(s.platform.slide_timer().enabled);
  EXPECT_FALSE(s.platform.demo_timer().enabled);
  EXPECT_FALSE(s.platform.app().input_watch);
  s.platform.PostClose();
  s.platform.Pump0();
  EXPECT_TRUE(s.Window().Closed());
  // The plan does have an exit address, but closing a preview does not open it.
  EXPECT_TRUE(s.platform.shell().opened.empty());
  EXPECT_FALSE(s.registry.KeyExists("\\Software\\Glimmerset\\Test Saver"));
  // Not even under another title: nothing is written at all.
  EXPECT_TRUE(s.registry.writes.empty());
  EXPECT_TRUE(s.registry.created.empty());
  EXPECT_TRUE(s.TempFiles().empty());
}

// Neither a picture nor an error is needed here: the image and the window colour both stay black
// and no temporary file is made.
TEST(PreviewSession, WithoutAPreviewPictureTheWindowStaysBlack) {
  Session s(152, 112);
  SaverPlan plan;
  s.Write(plan);
  s.Start({"/p", "1234"});
  EXPECT_EQ(s.platform.image().Picture().At(70, 50), gfx::Rgb(0, 0, 0));
  EXPECT_EQ(s.platform.window().colour, 0u);
  EXPECT_TRUE(s.TempFiles().empty());
}

TEST(PreviewSession, WithoutAHandleTheWindowIsNotEmbedded) {
  Session s(152, 112);
  s.Write(SaverPlan());
  s.Start({"/p"});
  EXPECT_TRUE(s.Window().PreviewMode);
  EXPECT_EQ(s.platform.app().ex_style, 0x80u);
  // Looks for the start of the line, so embedding into any handle at all would fail the test.
  for (const auto& line : s.platform.log) EXPECT_NE(line.rfind("embed", 0), 0u) << line;
}

class ConfigSession : public ::testing::Test {
 protected:
  void Start(const std::string& web) {
    SaverPlan plan;
    plan.defaults.Seconds = 9;
    plan.defaults.DisplayOrder = 1;
    plan.defaults.Stretch = 2;
    plan.defaults.EffectSpeed = 6;
    plan.defaults.Loop = 0;
    plan.defaults.Mute = 1;
    plan.strings[payload::kWebAddress] = web;
    plan.strings[payload::kAboutText] = "By someone";
    plan.strings[payload::kExitAddress] = "https://exit.example/";
    // Effect numbers count from 1 and the panel's checks from 0, so 1, 3 and 102 tick checks 0, 2
    // and 101.
    plan.strings[payload::kDefaultEffects] = {1, 3, 102};
    s.Write(plan);
    s.Start({"/c:1234"});
  }
  // The fixture is built anew for each test, so settings saved by one test do not reach the next.
  Session s{531, 305};
};

TEST_F(ConfigSession, ShowsTheSettingsAndWritesAllNineOnCloseWithoutOpeningAnAddress) {
  Start("https://author.example/");
  auto& panel = s.platform.panel();
  EXPECT_EQ(panel.seconds, 9);
  EXPECT_EQ(panel.image_order, 1);
  EXPECT_EQ(panel.display_mode, 2);
  EXPECT_EQ(panel.speed, 6);
  EXPECT_FALSE(panel.loop);
  EXPECT_TRUE(panel.mute);
  // Stops here on a wrong size, since the next line reads index 101.
  ASSERT_EQ(panel.checks.size(), 102u);
  EXPECT_TRUE(panel.checks[0] && panel.checks[2] && panel.checks[101] && !panel.checks[1]);
  EXPECT_TRUE(panel.website_visible);
  EXPECT_EQ(s.platform.window().caption, "Test Saver");
  EXPECT_TRUE(s.platform.demo_timer().enabled);
  // The demo image starts with the second demo picture.
  EXPECT_EQ(panel.demo.Picture(), settings::DemoPicture2());
  // A reference, not a copy, so the search after closing also sees the entries logged by then.
  const auto& log = s.platform.log;
  EXPECT_NE(std::find(log.begin(), log.end(), "display-properties off front"), log.end());

  panel.seconds = 33;
  // Both commands wait in the queue until Pump0 and run in the order posted. SelectNone has to
  // come first, or the settings would be saved with the three effects still ticked.
  s.platform.PostPanel(platform::PanelCommand::SelectNone);
  s.platform.PostPanel(platform::PanelCommand::Close);
  s.platform.Pump0();
  EXPECT_TRUE(s.Window().Closed());
  EXPECT_TRUE(s.platform.shell().opened.empty());
  const std::string key = "\\Software\\Glimmerset\\Test Saver";
  // Closing writes all nine values in this fixed order, including the ones the user left alone.
  // Seconds is stored as 33 and not 9, so the panel is read at closing and not when it opens.
  EXPECT_EQ(s.registry.writes, (std::vector<std::string>{"Seconds", "Stretch", "DisplayOrder", "DesktopStart", "Loop",
                                                          "Mute", "ShuffleMelody", "Effect", "EffectSpeed"}));
  EXPECT_EQ(std::get<platform::MemoryRegistry::Dword>(*s.registry.Get(key, "Seconds")).value, 33u);
  EXPECT_EQ(std::get<platform::MemoryRegistry::String>(*s.registry.Get(key, "Effect")).bytes, "");
  EXPECT_NE(std::find(log.begin(), log.end(), "display-properties on"), log.end());
  EXPECT_TRUE(s.TempFiles().empty());
}

TEST_F(ConfigSession, AnEmptyWebAddressHidesTheWebsiteButtonAndTheLink) {
  Start("");
  EXPECT_FALSE(s.platform.panel().website_visible);
  // The About box still opens with its title and text when there is no web address; only the link
  // is hidden.
  s.platform.PostPanel(platform::PanelCommand::About);
  s.platform.Pump0();
  EXPECT_EQ(s.platform.about().shown, 1);
  EXPECT_EQ(s.platform.about().title, "Test Saver");
  EXPECT_EQ(s.platform.about().text, "By someone");
  EXPECT_FALSE(s.platform.about().link_visible);
}

TEST_F(ConfigSession, TheAboutLinkAndTheWebsiteButtonOpenTheirAddresses) {
  Start("https://author.example/");
  // Clicks the link while the About box is still open, as a user would. Its address is therefore
  // opened before the Website command behind it in the queue, which fixes the order of the two
  // entries checked below.
  s.platform.about().on_modal = [&] { s.Window().OnAboutLinkClick(); };
  s.platform.PostPanel(platform::PanelCommand::About);
  s.platform.PostPanel(platform::PanelCommand::Website);
  s.platform.Pump0();
  EXPECT_EQ(s.platform.about().link, "https://author.example/");
  const auto& opened = s.platform.shell().opened;
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].second, 0x3000u);  // owned by the About window
  EXPECT_EQ(opened[1], (std::pair<std::string, platform::WindowHandle>{"https://author.example/", 0x1000}));
}

TEST_F(ConfigSession, AClickedEffectPlaysWithinATickAndAClickDuringADemoStopsIt) {
  Start("");
  auto& panel = s.platform.panel();
  // The selection counts from 0 and effects from 1, so index 4 plays effect 5 and index 9 plays
  // effect 10.
  panel.selected = 4;
  s.platform.PostPanel(platform::PanelCommand::EffectsClick);
  int demo_steps = 0;
  bool clicked_again = false;
  s.platform.on_process = [&](int) {
    if (!s.Window().Trans().InTransition) return;
    // The second click is posted in the middle of the first demo, at its third step, so it is
    // handled while the transition is still running.
    if (++demo_steps == 3 && !clicked_again) {
      clicked_again = true;
      panel.selected = 9;
      s.platform.PostPanel(platform::PanelCommand::EffectsClick);
    }
  };
  s.platform.Advance(200);
  EXPECT_TRUE(clicked_again);
  // The click during the demo only stops it: effect 5 is still the last one played, and effect 10
  // starts in the next Advance.
  EXPECT_EQ(s.Window().Trans().LastEffect(), 5);
  EXPECT_LT(demo_steps, 32);  // stopped early
  s.platform.on_process = nullptr;
  s.platform.Advance(200);
  EXPECT_EQ(s.Window().Trans().LastEffect(), 10);
  // Two demos: picture 1, then back to picture 2.
  EXPECT_EQ(panel.demo.Picture(), settings::DemoPicture2());
}

TEST(PasswordSession, TheSystemDialogRunsAndTheProgramEndsWithoutSaving) {
  Session s;
  s.Write(SaverPlan());
  s.Start({"/a", "777"});
  // No messages are pumped before these checks, so the dialog and the end of the program must both
  // have happened inside Start. The 777 in the log is the handle given on the command line.
  const auto& log = s.platform.log;
  EXPECT_NE(std::find(log.begin(), log.end(), "change-password 777"), log.end());
  EXPECT_TRUE(s.platform.app().terminated);
  EXPECT_FALSE(s.platform.window().visible);
  EXPECT_FALSE(s.registry.KeyExists("\\Software\\Glimmerset\\Test Saver"));
  // Not even under another title: nothing is written at all.
  EXPECT_TRUE(s.registry.writes.empty());
  EXPECT_TRUE(s.registry.created.empty());
}

}  // namespace
}  // namespace gs::shell::testing

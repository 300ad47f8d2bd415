// The host's decisions and the slide geometry, without a session.
#include <gtest/gtest.h>

#include "platform/fake_platform.h"
#include "settings/memory_registry.h"
#include "shell/screensaver.h"
#include "slideshow/geometry.h"

namespace gs::shell {
namespace {

struct ModeCase {
  std::vector<std::string> args;
  SaverMode mode;
};

TEST(ModeLetter, FirstArgumentDecidesTheMode) {
  const std::vector<ModeCase> cases = {
      {{"/s"}, SaverMode::MainSaver},    {{"-S"}, SaverMode::MainSaver},     {{"/p", "12"}, SaverMode::Preview},
      {{"/a", "3"}, SaverMode::PasswordSet}, {{"/c:1234"}, SaverMode::ConfigBox}, {{"/c"}, SaverMode::ConfigBox},
      {{}, SaverMode::ConfigBox},        {{"s"}, SaverMode::ConfigBox},      {{"/"}, SaverMode::ConfigBox},
      {{"/scr"}, SaverMode::MainSaver},
  };
  for (const auto& c : cases) EXPECT_EQ(SaverModeOf(ModeLetter(c.args)), c.mode) << (c.args.empty() ? "" : c.args[0]);
}

TEST(HandleArgument, DecimalOrFallback) {
  EXPECT_EQ(HandleArgument({"/p", "1234"}, -1), 1234);
  EXPECT_EQ(HandleArgument({"/p"}, -1), -1);
  EXPECT_EQ(HandleArgument({"/p", "12x"}, -1), -1);
  EXPECT_EQ(HandleArgument({"/a", "abc"}, 0), 0);
}

class HostTest : public ::testing::Test {
 protected:
  settings::MemoryRegistry registry;
  platform::FakeFileSystem files{std::filesystem::temp_directory_path(), std::filesystem::temp_directory_path()};
  platform::FakePlatform p{registry, files};
};

struct VerifyCase {
  const char* mode;
  std::optional<settings::MemoryRegistry::Value> use_password;
  platform::PasswordCheck answer;
  bool expected;
  bool dialog_shown;
};

TEST_F(HostTest, VerifyPasswordDecisionTable) {
  using settings::MemoryRegistry;
  using enum platform::PasswordCheck;
  const std::vector<VerifyCase> cases = {
      {"/c", MemoryRegistry::Dword{1}, Refused, true, false},
      {"/s", std::nullopt, Refused, true, false},
      {"/s", MemoryRegistry::Dword{0}, Refused, true, false},
      {"/s", MemoryRegistry::Dword{1}, Accepted, true, true},
      {"/s", MemoryRegistry::Dword{1}, Refused, false, true},
      {"/s", MemoryRegistry::Dword{1}, Unavailable, true, true},
      {"/s", MemoryRegistry::String{"1"}, Refused, false, true},
      {"/s", MemoryRegistry::String{"0"}, Refused, true, false},
  };
  for (const auto& c : cases) {
    settings::MemoryRegistry reg;
    platform::FakePlatform fp{reg, files};
    fp.command().args = {c.mode};
    if (c.use_password) reg.Set("Control Panel\\Desktop", "ScreenSaveUsePassword", *c.use_password);
    fp.saver().answers = {c.answer};
    TScreenSaver host(fp);
    const int cursor = fp.saver().cursor_count;
    EXPECT_EQ(host.VerifyPassword(), c.expected) << c.mode;
    const bool shown = std::find(fp.log.begin(), fp.log.end(), "verify-password 4096") != fp.log.end();
    EXPECT_EQ(shown, c.dialog_shown);
    // The cursor is shown for the dialog and hidden again after a refusal.
    EXPECT_EQ(fp.saver().cursor_count, c.expected ? cursor + 1 : cursor);
  }
}

TEST_F(HostTest, MainSaverSetUpAndTearDownInOrder) {
  p.command().args = {"/s"};
  std::vector<std::string> events;
  {
    TScreenSaver host(p);
    host.OnBeforeMainSaverActive = [&] { events.push_back("before"); };
    host.OnMainSaverActive = [&] { events.push_back("active"); };
    host.OnPreviewActive = [&] { events.push_back("preview"); };
    host.Loaded();
  }
  EXPECT_EQ(events, (std::vector<std::string>{"before", "active"}));
  EXPECT_EQ(p.log, (std::vector<std::string>{"hide-caption Screen Saver", "saver-running 1", "cursor.hide",
                                             "fullscreen MBT", "hook-proc", "unhook-proc", "saver-running 0",
                                             "cursor.show"}));
}

struct StepCase {
  int speed, width, steps;
};

TEST(StepTables, ByWidthAndSpeed) {
  const std::vector<StepCase> cases = {
      {1, 800, 800}, {2, 800, 600}, {4, 800, 200}, {7, 800, 40}, {10, 800, 4},   {1, 1024, 1024},
      {3, 1024, 400}, {4, 1024, 256}, {7, 1024, 32}, {9, 1024, 8}, {1, 1280, 1280}, {10, 1280, 128},
      {3, 1280, 424}, {7, 1366, 192}, {0, 800, 800}, {11, 1024, 4}, {-5, 1280, 1280},
  };
  for (const auto& c : cases)
    EXPECT_EQ(slideshow::TransitionStepsFor(c.speed, c.width), c.steps) << c.speed << " " << c.width;
}

struct FitCase {
  int mode, bw, bh, pw, ph;
  gfx::Rect expected;
};

TEST(PictureGeometry, DisplayModes) {
  const std::vector<FitCase> cases = {
      {2, 1024, 768, 400, 300, {0, 0, 1024, 768}},
      {2, 1024, 768, 300, 600, {320, 0, 704, 768}},
      {2, 800, 600, 1000, 400, {0, 140, 800, 460}},
      {1, 1024, 768, 300, 600, {0, 0, 1024, 768}},
      {0, 1024, 768, 300, 600, {362, 84, 662, 684}},
      {0, 800, 600, 1001, 700, {-100, -50, 901, 650}},
      {7, 800, 600, 100, 100, {350, 250, 450, 350}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(slideshow::PictureRect(c.mode, c.bw, c.bh, c.pw, c.ph), c.expected) << c.mode << " " << c.pw;
  EXPECT_THROW(slideshow::PictureRect(2, 800, 600, 0, 10), std::invalid_argument);
}

struct VideoCase {
  int mode, vw, vh;
  slideshow::PanelBounds expected;
};

TEST(VideoGeometry, DisplayModesOn1024x768) {
  const std::vector<VideoCase> cases = {
      {2, 320, 240, {0, 0, 1024, 768}},
      {2, 640, 360, {0, 96, 1024, 576}},
      {2, 360, 640, {296, 0, 432, 768}},
      {1, 640, 360, {0, 0, 1024, 768}},
      {0, 640, 360, {192, 204, 640, 360}},
  };
  for (const auto& c : cases) {
    const auto b = slideshow::VideoPanelBounds(c.mode, 1024, 768, 1024, 768, c.vw, c.vh);
    EXPECT_EQ(b, c.expected) << c.mode << " " << c.vw << "x" << c.vh;
  }
}

}  // namespace
}  // namespace gs::shell

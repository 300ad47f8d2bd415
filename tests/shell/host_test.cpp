// The host's decisions, without a session.
#include <gtest/gtest.h>

#include "support/fake_platform.h"
#include "support/memory_registry.h"
#include "shell/screensaver.h"

namespace gs::shell {
namespace {

struct ModeCase {
  std::vector<std::string> args;
  SaverMode mode;
};

// Only the character behind a leading slash or dash counts, in either case, and whatever follows
// it is ignored: "/scr" gives the saver through its s, and "/c:1234" gives the configuration
// through its c. A bare "s", a lone "/" and an empty argument list all fall back to the
// configuration.
TEST(ModeLetter, FirstArgumentDecidesTheMode) {
  const std::vector<ModeCase> cases = {
      {{"/s"}, SaverMode::MainSaver},    {{"-S"}, SaverMode::MainSaver},     {{"/p", "12"}, SaverMode::Preview},
      {{"/a", "3"}, SaverMode::PasswordSet}, {{"/c:1234"}, SaverMode::ConfigBox}, {{"/c"}, SaverMode::ConfigBox},
      {{}, SaverMode::ConfigBox},        {{"s"}, SaverMode::ConfigBox},      {{"/"}, SaverMode::ConfigBox},
      {{"/scr"}, SaverMode::MainSaver},
  };
  // The message tests for an empty list first, because args[0] on an empty vector is undefined
  // behaviour.
  for (const auto& c : cases) EXPECT_EQ(SaverModeOf(ModeLetter(c.args)), c.mode) << (c.args.empty() ? "" : c.args[0]);
}

// The second argument must be decimal as a whole: "12x" yields the fallback, not 12. The caller
// picks the fallback, here -1 or 0.
TEST(HandleArgument, DecimalOrFallback) {
  EXPECT_EQ(HandleArgument({"/p", "1234"}, -1), 1234);
  EXPECT_EQ(HandleArgument({"/p"}, -1), -1);
  EXPECT_EQ(HandleArgument({"/p", "12x"}, -1), -1);
  EXPECT_EQ(HandleArgument({"/a", "abc"}, 0), 0);
}

class HostTest : public ::testing::Test {
 protected:
  // The platform is built from the registry and the files, and members are initialised in the
  // order of their declaration, so both must stay above it.
  platform::MemoryRegistry registry;
  platform::FakeFileSystem files{std::filesystem::temp_directory_path(), std::filesystem::temp_directory_path()};
  platform::FakePlatform p{registry, files};
};

struct VerifyCase {
  const char* mode;
  std::optional<platform::MemoryRegistry::Value> use_password;
  platform::PasswordCheck answer;
  bool expected;
  bool dialog_shown;
};

// The dialog appears only for a full-screen show whose password switch is on, and only a refusal
// makes the result false. A check that is unavailable counts as passed, so a user is not locked
// into the show.
TEST_F(HostTest, VerifyPasswordDecisionTable) {
  using platform::MemoryRegistry;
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
      // Stored as neither a number nor a text: the check stays on.
      {"/s", MemoryRegistry::Binary{{0, 0, 0, 0}}, Refused, false, true},
  };
  for (const auto& c : cases) {
    // Each row gets its own registry, so the row without a value cannot see one stored by another
    // row.
    platform::MemoryRegistry reg;
    platform::FakePlatform fp{reg, files};
    fp.command().args = {c.mode};
    if (c.use_password) reg.Set("Control Panel\\Desktop", "ScreenSaveUsePassword", *c.use_password);
    fp.saver().answers = {c.answer};
    TScreenSaver host(fp);
    // Read after the constructor, so that only the change made by VerifyPassword is measured. A
    // true result leaves the count one higher even where no dialog was shown.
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
    // The inner block destroys the host before the log is compared, which brings the tear-down
    // entries into it.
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

}  // namespace
}  // namespace gs::shell

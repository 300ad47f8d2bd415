// Shows on a machine that fails them: files held by another program, keys
// that cannot be opened, devices that do not open, values of an older
// version. Whatever fails, nothing escapes into the message loop, the show
// goes on or ends as it would on input, and nothing of ours stays behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>

#include "settings/effect_list.h"
#include "shell/session.h"
#include "support/files.h"

namespace gs::shell::testing {
namespace {

using platform::MediaResult;
using platform::MemoryRegistry;

const std::string kSettingsKey = "\\Software\\Glimmerset\\Test Saver";

// Three pictures with a video in the middle, two melodies, a background
// picture and the password check on.
SaverPlan FullPlan() {
  SaverPlan plan;
  plan.images = {Picture(kColours[0]), Video(320, 200), Picture(kColours[2])};
  plan.melodies = {Melody(".wav"), Melody(".mp3")};
  plan.background = Picture(kColours[4], 16, 16);
  plan.defaults.Mute = 0;
  plan.defaults.DisplayOrder = 0;
  return plan;
}

std::size_t IndexOf(const std::vector<std::string>& log, const std::string& line) {
  return static_cast<std::size_t>(std::find(log.begin(), log.end(), line) - log.begin());
}

// What every ending must leave once the program has ended: the system state
// restored (the cursor counter shows it again at 0 or above), no settings
// written by a show, and nothing of ours in the temporary folder.
void ExpectCleanEnd(Session& s) {
  EXPECT_TRUE(s.platform.app().terminated);
  s.saver.reset();  // what the program does when its message loop ends
  EXPECT_GE(s.platform.saver().cursor_count, 0);
  const auto& log = s.platform.log;
  EXPECT_LT(IndexOf(log, "saver-running 0"), log.size());
  EXPECT_FALSE(s.registry.KeyExists(kSettingsKey));
  EXPECT_EQ(s.TempFiles(), std::vector<std::string>{});
  EXPECT_EQ(s.files.open_files, 0);
}

TEST(Environment, AnUnopenablePasswordKeyAsksForNoPasswordAndTheKeyEndsTheShow) {
  Session s;
  s.Write(FullPlan());
  s.registry.Set("Control Panel\\Desktop", "ScreenSaveUsePassword", MemoryRegistry::Dword{1});
  s.registry.open_fault.Always("Control Panel\\Desktop");
  s.Start({"/s"});
  s.platform.PostKey('A');
  EXPECT_NO_THROW(s.platform.Pump0());
  EXPECT_TRUE(s.Window().Closed());
  EXPECT_EQ(IndexOf(s.platform.log, "verify-password 4096"), s.platform.log.size());
  ExpectCleanEnd(s);
}

TEST(Environment, AnyFailureInAHandlerEndsTheShowAsInputWould) {
  Session s;
  s.Write(FullPlan());
  s.registry.Set("Control Panel\\Desktop", "ScreenSaveUsePassword", MemoryRegistry::Dword{1});
  s.platform.saver().on_verify = [] { throw std::bad_alloc(); };
  s.Start({"/s"});
  s.platform.Advance(2000);  // the video plays
  ASSERT_TRUE(s.Window().VideoPlaying());
  s.platform.PostKey('A');
  EXPECT_NO_THROW(s.platform.Pump0());
  EXPECT_TRUE(s.Window().Closed());
  EXPECT_FALSE(s.platform.media().open);
  ExpectCleanEnd(s);
}

TEST(Environment, AVideoWhoseCopyCannotBeDeletedStillHandsOverToTheNextPicture) {
  Session s;
  s.Write(FullPlan());
  s.files.delete_fault.Once("SSIMG.avi");
  s.Start({"/s"});
  s.platform.Advance(2000);
  ASSERT_TRUE(s.Window().VideoPlaying());
  s.platform.CompleteMedia(MediaResult::Successful);
  s.platform.Advance(1);
  EXPECT_EQ(s.files.delete_fault.tripped, 1);
  EXPECT_FALSE(s.Window().VideoPlaying());
  EXPECT_EQ(s.ShownColour(), 2);
  EXPECT_TRUE(s.platform.slide_timer().enabled);
  s.platform.PostKey('A');
  s.platform.Pump0();
  ExpectCleanEnd(s);  // tried again at the end
}

TEST(Environment, AMelodyWhoseCopyCannotBeDeletedStillHandsOverToTheNext) {
  Session s;
  s.Write(FullPlan());
  s.files.delete_fault.Once("SSSND.wav");
  s.Start({"/s"});
  s.platform.CompleteMedia(MediaResult::Successful);
  s.platform.Advance(0);
  EXPECT_EQ(s.files.delete_fault.tripped, 1);
  ASSERT_EQ(s.platform.media().played.size(), 2u);
  EXPECT_EQ(std::filesystem::path(s.platform.media().played[1]).filename(), "SSSND.mp3");
  s.platform.PostKey('A');
  s.platform.Pump0();
  ExpectCleanEnd(s);
}

TEST(Environment, ABackgroundCopyHeldByAScannerDoesNotStopTheShow) {
  Session s;
  s.Write(FullPlan());
  s.files.delete_fault.Once("SSBG.bmp");
  s.Start({"/s"});
  EXPECT_TRUE(s.platform.app().boxes.empty());
  EXPECT_EQ(s.ShownColour(), 0);
  EXPECT_EQ(s.Window().BackgroundBitmap.At(0, 0), kColours[4]);
  s.platform.PostKey('A');
  s.platform.Pump0();
  ExpectCleanEnd(s);
}

TEST(Environment, ClosingWhileAMelodyPlaysClosesTheDeviceBeforeDeletingItsFile) {
  Session s;
  s.Write(FullPlan());
  s.files.log = &s.platform.log;
  s.Start({"/s"});
  s.platform.PostClose();  // the system closes the window: no input, no password
  s.platform.Pump0();
  const auto& log = s.platform.log;
  EXPECT_LT(IndexOf(log, "media.close " + s.files.TempFolder() + "SSSND.wav"), IndexOf(log, "delete SSSND.wav"));
  EXPECT_LT(IndexOf(log, "delete SSSND.wav"), log.size());
  ExpectCleanEnd(s);
}

TEST(Environment, APreviewWhoseCopyCannotBeDeletedAtOnceLeavesNothingBehind) {
  Session s(152, 112);
  SaverPlan plan;
  plan.preview = Picture(kColours[1], 8, 6);
  s.Write(plan);
  s.files.read_fault.Once("SSIMG.BMP");  // the failure path
  s.files.delete_fault.Once("SSIMG.BMP");
  EXPECT_NO_THROW(s.Start({"/p", "1234"}));
  EXPECT_EQ(s.files.delete_fault.tripped, 1);
  EXPECT_EQ(s.TempFiles(), std::vector<std::string>{});
}

TEST(Environment, AnUnknownOrderPlaysThePicturesInSequence) {
  for (std::uint32_t order : {0xFFFFFFFFu, 3u}) {
    Session s;
    SaverPlan plan;
    for (int i = 0; i < 3; ++i) plan.images.push_back(Picture(kColours[i]));
    s.Write(plan);
    s.registry.Set(kSettingsKey, "DisplayOrder", MemoryRegistry::Dword{order});
    s.Start({"/s"});
    std::vector<int> seen{s.ShownColour()};
    for (int i = 0; i < 3; ++i) {
      s.platform.Advance(2000);
      seen.push_back(s.ShownColour());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0})) << order;
    EXPECT_EQ(s.platform.shell().captures, 0);
  }
}

TEST(Environment, TheDialogRepairsUnreadableValuesWithTheAuthorsWhileTheShowRefusesThem) {
  for (const char* mode : {"/c", "/s"}) {
    Session s;
    SaverPlan plan;
    plan.images.push_back(Picture(kColours[0]));
    plan.defaults.Seconds = 7;
    plan.strings[payload::kDefaultEffects] = {1, 2};
    s.Write(plan);
    s.registry.Set(kSettingsKey, "Seconds", MemoryRegistry::String{"12"});
    s.registry.Set(kSettingsKey, "Effect", MemoryRegistry::String{std::string(1, static_cast<char>(103))});
    s.registry.Set(kSettingsKey, "Mute", MemoryRegistry::Dword{0});
    s.Start({mode});
    if (std::string(mode) == "/s") {
      EXPECT_EQ(s.platform.app().boxes.size(), 1u);
      continue;
    }
    EXPECT_TRUE(s.platform.app().boxes.empty());
    EXPECT_EQ(s.platform.panel().seconds, 7);
    EXPECT_FALSE(s.platform.panel().mute);  // a good value of the user's stays
    s.platform.PostPanel(platform::PanelCommand::Close);
    s.platform.Pump0();
    EXPECT_EQ(std::get<MemoryRegistry::Dword>(*s.registry.Get(kSettingsKey, "Seconds")).value, 7u);
    EXPECT_EQ(std::get<MemoryRegistry::String>(*s.registry.Get(kSettingsKey, "Effect")).bytes, "\x01\x02");
    EXPECT_EQ(s.registry.writes.size(), 9u);
  }
}

TEST(Environment, AClosedWindowsFolderSendsTheWallpaperToTheUsersOwnFolder) {
  Session s;
  SaverPlan plan;
  plan.images = {Picture(kColours[1]), Picture(kColours[2])};
  s.Write(plan);
  // As an ordinary user meets the Windows folder: the file cannot be made.
  std::filesystem::create_directories(s.Root() / "windows" / "Screen Saver Wallpaper.bmp");
  s.Start({"/s"});
  s.platform.PostKey(platform::msg::kVkF2);
  s.platform.Pump0();
  const auto file = s.Root() / "appdata" / "Screen Saver Wallpaper.bmp";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(gs::support::ReadBmpFile(file.string()).At(0, 0), kColours[1]);
  const auto* value = s.registry.Get("Control Panel\\Desktop", "Wallpaper");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(std::get<MemoryRegistry::String>(*value).bytes, file.string());
  EXPECT_EQ(s.platform.shell().wallpaper_applied, 1);
  EXPECT_FALSE(s.Window().Closed());
}

TEST(Environment, AWallpaperThatCannotBeWrittenWholeLeavesTheUsersOwn) {
  Session s;
  SaverPlan plan;
  plan.images = {Picture(kColours[1]), Picture(kColours[2])};
  s.Write(plan);
  const auto file = s.Root() / "windows" / "Screen Saver Wallpaper.bmp";
  std::ofstream(file, std::ios::binary) << "the user's good wallpaper";
  s.registry.Set("Control Panel\\Desktop", "Wallpaper", MemoryRegistry::String{"C:\\mine.bmp"});
  s.files.write_fault.Always("Screen Saver Wallpaper.bmp.part");  // the disk is full
  s.files.write_limit = 100;
  s.Start({"/s"});
  s.platform.PostKey(platform::msg::kVkF2);
  s.platform.Pump0();
  EXPECT_FALSE(s.Window().Closed());
  EXPECT_EQ(s.platform.shell().wallpaper_applied, 0);
  EXPECT_EQ(std::get<MemoryRegistry::String>(*s.registry.Get("Control Panel\\Desktop", "Wallpaper")).bytes,
            "C:\\mine.bmp");
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's good wallpaper");
  for (const char* folder : {"windows", "appdata"})
    EXPECT_FALSE(std::filesystem::exists(s.Root() / folder / "Screen Saver Wallpaper.bmp.part")) << folder;
  EXPECT_FALSE(std::filesystem::exists(s.Root() / "appdata" / "Screen Saver Wallpaper.bmp"));
}

// Each failure of the environment in each phase of a show: the show never
// lets an exception escape, ends cleanly on a key, and leaves nothing.
struct FaultCase {
  const char* name;
  std::function<void(Session&)> arm;
  bool refused = false;  // the show cannot load and says so in its one box
};

TEST(Environment, FaultInjectionOverAWholeShow) {
  const FaultCase cases[] = {
      {"the picture cannot be copied out", [](Session& s) { s.files.create_fault.Always("SSIMG.bmp"); }},
      {"the disk fills while copying a picture",
       [](Session& s) { s.files.write_fault.Always("SSIMG.bmp"), s.files.write_limit = 10; }},
      {"the disk fills while copying the background",
       [](Session& s) { s.files.write_fault.Always("SSBG.bmp"), s.files.write_limit = 10; }, true},
      {"the program file cannot be read", [](Session& s) { s.files.read_fault.Once("saver.scr"); }, true},
      {"the program file cannot be read later", [](Session& s) { s.files.read_fault.Always("SSIMG.bmp"); }},
      {"a picture copy is held", [](Session& s) { s.files.delete_fault.Once("SSIMG.bmp"); }},
      {"the wallpaper copy is held", [](Session& s) { s.files.delete_fault.Once("SSWIMG.bmp"); }},
      {"the wallpaper cannot be written", [](Session& s) { s.files.create_fault.Always("Screen Saver Wallpaper.bmp"); }},
      {"the video does not open", [](Session& s) { s.platform.media().open_fault.Always("SSIMG.avi"); }},
      {"the melody does not play", [](Session& s) { s.platform.media().play_fault.Always("SSSND.wav"); }},
      {"the device does not close", [](Session& s) { s.platform.media().close_fault.Once(); }},
      {"the desktop key cannot be opened", [](Session& s) { s.registry.open_fault.Always("Control Panel\\Desktop"); }},
      {"the desktop values cannot be written", [](Session& s) { s.registry.write_fault.Always(); }},
      {"the settings key cannot be read", [](Session& s) { s.registry.read_fault.Always(); }},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.Write(FullPlan());
    c.arm(s);
    EXPECT_NO_THROW({
      s.Start({"/s"});
      s.platform.PostKey(platform::msg::kVkF2);  // the first picture, if shown
      s.platform.Advance(2000);                   // the video
      s.platform.CompleteMedia(MediaResult::Successful);
      s.platform.Advance(1);                      // the third picture
      s.platform.PostKey(platform::msg::kVkF2);
      s.platform.CompleteMedia(MediaResult::Successful);  // a melody ends
      s.platform.Advance(2000);
      s.platform.PostKey('A');
      s.platform.Pump0();
    });
    if (c.refused) {
      EXPECT_EQ(s.platform.app().boxes.size(), 1u);
      EXPECT_FALSE(s.platform.window().visible);
    } else {
      EXPECT_TRUE(s.platform.app().boxes.empty());
      EXPECT_TRUE(s.Window().Closed());
    }
    ExpectCleanEnd(s);
    // A wallpaper file is there whole or not at all.
    const auto wall = s.Root() / "windows" / "Screen Saver Wallpaper.bmp";
    if (std::filesystem::exists(wall)) {
      EXPECT_GT(std::filesystem::file_size(wall), 54u);
    }
  }
}

}  // namespace
}  // namespace gs::shell::testing

// Whole full-screen shows on the fake platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

#include "shell/session.h"
#include "slideshow/geometry.h"
#include "support/files.h"

namespace gs::shell::testing {
namespace {

using platform::MediaResult;
using platform::PasswordCheck;

// Order 0 is sequential, 1 random and 2 mixed passes. Picture i gets colour i, so ShownColour
// gives back its index in the plan; n may be 0 but not above five, the size of kColours.
SaverPlan Pictures(int n, int order) {
  SaverPlan s;
  for (int i = 0; i < n; ++i) s.images.push_back(Picture(kColours[i]));
  s.defaults.DisplayOrder = order;
  return s;
}

// Starts a show and records which picture is on screen after the start and
// after each of `ticks` periods.
std::vector<int> RunShow(Session& s, int ticks) {
  s.Start({"/s"});
  std::vector<int> seen{s.ShownColour()};
  // 2000 ms is the plan's Seconds of 2, so each round covers one slide period. The result has
  // ticks + 1 entries, since the picture after the start is counted too.
  for (int i = 0; i < ticks; ++i) {
    s.platform.Advance(2000);
    seen.push_back(s.ShownColour());
  }
  return seen;
}

// The key is handled only once the messages are pumped. Most tests finish here, which also checks
// that closing leaves no temporary copies behind. The show must not be set to refuse the password
// at this point.
void EndWithKey(Session& s) {
  s.platform.PostKey('A');
  s.platform.Pump0();
  EXPECT_TRUE(s.Window().Closed());
  EXPECT_TRUE(s.TempFiles().empty());
}

TEST(ShowOrder, SequentialCyclesThroughThePictures) {
  Session s;
  s.Write(Pictures(3, 0));
  // Six periods give seven entries, enough to wrap from the last picture to the first twice.
  EXPECT_EQ(RunShow(s, 6), (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
  EndWithKey(s);
}

TEST(ShowOrder, RandomNeverShowsAPictureTwiceInARow) {
  // With two pictures the rule forces strict alternation, while three leave a real choice at each
  // step.
  for (int n : {2, 3}) {
    Session s;
    s.Write(Pictures(n, 1));
    const auto seen = RunShow(s, 30);
    for (std::size_t i = 0; i < seen.size(); ++i) {
      // A value of -1 would mean that none of the solid pictures is on screen, so the range is
      // checked before neighbours are compared.
      ASSERT_GE(seen[i], 0);
      ASSERT_LT(seen[i], n);
      if (i > 0) {
        EXPECT_NE(seen[i], seen[i - 1]) << "n=" << n << " at " << i;
      }
    }
    EndWithKey(s);
  }
}

TEST(ShowOrder, MixedPassesShowEachPictureOnceAndNeverStartWithTheLast) {
  constexpr int n = 4;
  Session s;
  s.Write(Pictures(n, 2));
  // 19 periods and the start give 20 entries, which is five whole passes of four.
  const auto seen = RunShow(s, 5 * n - 1);
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(5 * n));
  for (int pass = 0; pass < 5; ++pass) {
    // A set drops duplicates, so four entries can equal {0, 1, 2, 3} only if each picture came
    // exactly once.
    std::set<int> in_pass(seen.begin() + pass * n, seen.begin() + (pass + 1) * n);
    EXPECT_EQ(in_pass, (std::set<int>{0, 1, 2, 3})) << "pass " << pass;
    if (pass > 0) {
      // This compares across the seam between passes, for example entry 4 with entry 3, which the
      // set check cannot see.
      EXPECT_NE(seen[static_cast<std::size_t>(pass * n)], seen[static_cast<std::size_t>(pass * n - 1)]);
    }
  }
  EndWithKey(s);
}

TEST(ShowOrder, OnePictureStaysAndTheTimerIsOff) {
  Session s;
  s.Write(Pictures(1, 0));
  s.Start({"/s"});
  EXPECT_EQ(s.ShownColour(), 0);
  EXPECT_FALSE(s.platform.slide_timer().enabled);
  EndWithKey(s);
}

TEST(ShowOrder, DesktopStartShowsTheDesktopThenTheFirstPictureAfterOneMillisecond) {
  // One picture and three differ in what follows the desktop: with one the timer stops after the
  // picture is shown, with three it keeps running.
  for (int n : {1, 3}) {
    Session s;
    SaverPlan plan = Pictures(n, 0);
    plan.defaults.DesktopStart = 1;
    s.Write(plan);
    s.Start({"/s"});
    EXPECT_EQ(s.Centre(), gfx::Rgb(1, 2, 3));
    EXPECT_EQ(s.platform.slide_timer().interval, 1);
    // The wallpaper key does nothing while the desktop copy is on screen.
    s.platform.PostKey(platform::msg::kVkF2);
    // Advancing by 0 delivers the key without letting the 1 ms interval run out, so the desktop
    // copy is still up when the key is handled.
    s.platform.Advance(0);
    EXPECT_EQ(s.platform.shell().wallpaper_applied, 0);
    s.platform.Advance(1);
    EXPECT_EQ(s.ShownColour(), 0);
    EXPECT_EQ(s.platform.slide_timer().enabled, n >= 2);
    EndWithKey(s);
  }
}

TEST(ShowVideo, NoTickWhileItPlaysAndTheNextPictureAtOnceAfterIt) {
  Session s;
  SaverPlan plan = Pictures(3, 0);
  plan.images[1] = Video(640, 360, ".mpg");
  // Stretch 2 keeps the proportions. At full width the height is 800 * 360 / 640 = 450, which
  // leaves 150 rows, 75 above and 75 below, hence the top at 75 and the bottom at 525.
  plan.defaults.Stretch = 2;
  s.Write(plan);
  s.Start({"/s"});
  s.platform.Advance(2000);
  EXPECT_TRUE(s.Window().VideoPlaying());
  EXPECT_EQ(s.Window().ShownImage(), -1);
  ASSERT_EQ(s.platform.media().played.size(), 1u);
  EXPECT_EQ(std::filesystem::path(s.platform.media().played[0]).filename().string(), "SSIMG.mpg");
  EXPECT_TRUE(s.platform.video().visible);
  // 640 x 360 on 800 x 600: 600/360 is not below 800/640, so the width limits.
  EXPECT_EQ(s.platform.video().bounds, (gfx::Rect{0, 75, 800, 525}));
  // The count is taken once the video is on, so a minute without a single further tick shows that
  // the slide timer rests during playback.
  const int ticks = s.platform.slide_timer().ticks;
  s.platform.Advance(60000);
  EXPECT_EQ(s.platform.slide_timer().ticks, ticks);
  s.platform.CompleteMedia(MediaResult::Successful);
  // One millisecond is far below the 2000 ms period, so the next picture can only come from the
  // video's end and not from a regular tick.
  s.platform.Advance(1);
  EXPECT_FALSE(s.Window().VideoPlaying());
  EXPECT_FALSE(s.platform.video().visible);
  EXPECT_EQ(s.ShownColour(), 2);
  EndWithKey(s);
}

TEST(ShowVideo, AFailureWhileItPlaysHandsOverAsItsEndDoes) {
  Session s;
  SaverPlan plan = Pictures(3, 0);
  plan.images[1] = Video(640, 360, ".mpg");
  s.Write(plan);
  s.Start({"/s"});
  s.platform.Advance(2000);
  ASSERT_TRUE(s.Window().VideoPlaying());
  s.platform.CompleteMedia(MediaResult::Failed);
  s.platform.Advance(1);
  EXPECT_FALSE(s.Window().VideoPlaying());
  EXPECT_FALSE(s.platform.video().visible);
  // A failed device must still be closed and its temporary copy deleted, just as after a normal
  // end.
  EXPECT_FALSE(s.platform.media().open);
  EXPECT_EQ(s.ShownColour(), 2);
  EXPECT_TRUE(s.TempFiles().empty());
  // The slides go on at their pace after it.
  EXPECT_TRUE(s.platform.slide_timer().enabled);
  s.platform.Advance(2000);
  // Picture 2 is the last of three, so the next period wraps to picture 0.
  EXPECT_EQ(s.ShownColour(), 0);
  EndWithKey(s);
}

TEST(ShowVideo, TheWallpaperKeyDoesNothingWhileItPlays) {
  Session s;
  SaverPlan plan = Pictures(3, 0);
  plan.images[1] = Video(640, 360, ".avi");
  s.Write(plan);
  s.Start({"/s"});
  s.platform.Advance(2000);
  ASSERT_TRUE(s.Window().VideoPlaying());
  // The wallpaper key is swallowed here instead of ending the show as another key would.
  // EndWithKey then shows that ordinary keys still work during a video.
  s.platform.PostKey(platform::msg::kVkF2);
  s.platform.Pump0();
  EXPECT_FALSE(s.Window().Closed());
  EXPECT_TRUE(s.Window().VideoPlaying());
  EXPECT_EQ(s.platform.shell().wallpaper_applied, 0);
  EndWithKey(s);
}

TEST(ShowOrder, WithoutPicturesTheDesktopCopyStays) {
  Session s;
  SaverPlan plan = Pictures(0, 0);
  plan.defaults.DesktopStart = 1;
  s.Write(plan);
  s.Start({"/s"});
  // A minute covers many slide periods, so a timer or a missing picture that closed the window or
  // cleared the screen would show up.
  s.platform.Advance(60000);
  EXPECT_FALSE(s.Window().Closed());
  EXPECT_EQ(s.Centre(), gfx::Rgb(1, 2, 3));
  EndWithKey(s);
}

// Melody index from the temporary file's extension.
int MelodyOf(const std::string& path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  // The numbers follow the order in which the tests list their melodies: .wav, .mid, .mp3. A file
  // of another type, such as a video, gives -1.
  if (ext == ".wav") return 0;
  if (ext == ".mid") return 1;
  if (ext == ".mp3") return 2;
  return -1;
}

struct MusicCase {
  bool shuffle, loop;
};

class ShowMusic : public ::testing::TestWithParam<MusicCase> {};

TEST_P(ShowMusic, PlaysInTheChosenOrder) {
  const auto [shuffle, loop] = GetParam();
  Session s;
  SaverPlan plan = Pictures(2, 0);
  plan.melodies = {Melody(".wav"), Melody(".mid"), Melody(".mp3")};
  plan.defaults.Mute = 0;
  plan.defaults.ShuffleMelody = shuffle;
  plan.defaults.Loop = loop;
  s.Write(plan);
  s.Start({"/s"});
  // Together with the melody begun by Start, eight completions allow nine plays, or three passes.
  // Without looping the music ends after three, and the remaining completions must start nothing.
  for (int i = 0; i < 8; ++i) {
    s.platform.CompleteMedia(MediaResult::Successful);
    s.platform.Advance(0);
  }
  std::vector<int> order;
  for (const auto& p : s.platform.media().played) order.push_back(MelodyOf(p));
  if (!loop) {
    ASSERT_EQ(order.size(), 3u);
  } else {
    ASSERT_EQ(order.size(), 9u);
  }
  for (std::size_t pass = 0; pass < order.size() / 3; ++pass) {
    std::vector<int> one(order.begin() + static_cast<long>(3 * pass), order.begin() + static_cast<long>(3 * pass + 3));
    if (!shuffle) {
      EXPECT_EQ(one, (std::vector<int>{0, 1, 2}));
    } else {
      // A shuffled pass may come in any order, so sorting checks only that each melody was played
      // once in it.
      std::sort(one.begin(), one.end());
      EXPECT_EQ(one, (std::vector<int>{0, 1, 2}));
    }
  }
  // Each finished melody's copy is gone; the one playing is removed at the end.
  EXPECT_LE(s.TempFiles().size(), 1u);
  EndWithKey(s);
}

INSTANTIATE_TEST_SUITE_P(AllFour, ShowMusic,
                         ::testing::Values(MusicCase{false, false}, MusicCase{false, true}, MusicCase{true, false},
                                           MusicCase{true, true}));

TEST(ShowMusic, AnAbortedCompletionStartsNothing) {
  Session s;
  SaverPlan plan = Pictures(2, 0);
  plan.melodies = {Melody(".wav"), Melody(".mid")};
  plan.defaults.Mute = 0;
  s.Write(plan);
  s.Start({"/s"});
  // Only the melody begun by Start may be in the list afterwards: an aborted completion does not
  // move on to the second one as a successful one does.
  s.platform.CompleteMedia(MediaResult::Aborted);
  s.platform.Advance(0);
  EXPECT_EQ(s.platform.media().played.size(), 1u);
  EndWithKey(s);
}

// How a melody fails: its device does not open, its play is refused, or it
// starts and the device then reports a failure.
enum class MelodyFault { Open, Play, Reported };

struct BrokenMelodiesCase {
  MelodyFault fault;
  std::set<std::string> broken;  // temporary file names
  bool shuffle, loop;
  std::vector<int> heard;  // melodies that play to their end, in stored order unless shuffled
};

void PrintTo(const BrokenMelodiesCase& c, std::ostream* os) {
  // The texts are indexed by the enum's value, so they must stay in the order of MelodyFault.
  static const char* const kFaults[] = {"open", "play", "reported"};
  *os << kFaults[static_cast<int>(c.fault)] << " fails for";
  for (const std::string& b : c.broken) *os << ' ' << b;
  *os << (c.shuffle ? ", shuffled" : "") << (c.loop ? ", repeated" : "");
}

class ShowBrokenMelodies : public ::testing::TestWithParam<BrokenMelodiesCase> {};

// Plays the show's music until nothing more starts (at most 20 completions)
// and gives the melodies that played, in order.
std::vector<int> MelodiesHeard(Session& s, const BrokenMelodiesCase& c) {
  std::vector<int> heard;
  // The limit of 20 is what ends the loop for repeated music that can still play. Music that stops
  // by itself ends it earlier through the playing flag.
  for (int i = 0; i < 20 && s.platform.media().playing; ++i) {
    const int melody = MelodyOf(s.platform.media().file_name);
    // A broken melody that got as far as playing is reported as failed and is left out of the
    // result. The caller passes an empty set when the fault strikes before that.
    const bool broken = c.broken.count(std::filesystem::path(s.platform.media().file_name).filename().string()) > 0;
    if (!broken) heard.push_back(melody);
    s.platform.CompleteMedia(broken ? MediaResult::Failed : MediaResult::Successful);
    s.platform.Advance(0);
  }
  return heard;
}

TEST_P(ShowBrokenMelodies, AreSkippedForTheNextAndTheMusicStopsWhenNoneIsLeft) {
  const BrokenMelodiesCase& c = GetParam();
  Session s;
  SaverPlan plan = Pictures(2, 0);
  plan.melodies = {Melody(".wav"), Melody(".mid"), Melody(".mp3")};
  plan.defaults.Mute = 0;
  plan.defaults.ShuffleMelody = c.shuffle;
  plan.defaults.Loop = c.loop;
  s.Write(plan);
  auto& media = s.platform.media();
  // Faults are set before Start, because the first melody is already opened there.
  if (c.fault == MelodyFault::Open) media.fail_open = c.broken;
  if (c.fault == MelodyFault::Play) {
    // The play fault is given a single name, so a case of this kind can have one broken melody at
    // most.
    ASSERT_LE(c.broken.size(), 1u);
    if (!c.broken.empty()) media.play_fault.Always(*c.broken.begin());
  }
  // With an open or play fault the platform itself refuses the melody, so whatever does start has
  // to finish normally. Clearing the set in a copy keeps MelodiesHeard from failing it a second
  // time.
  BrokenMelodiesCase reported = c;
  if (c.fault != MelodyFault::Reported) reported.broken.clear();
  s.Start({"/s"});
  std::vector<int> heard = MelodiesHeard(s, reported);
  if (c.loop) {
    // Looping music goes on: the first pass is compared.
    ASSERT_GE(heard.size(), c.heard.size());
    // For an expected {2, 2, 2} only the first three entries are kept. An empty expectation leaves
    // nothing to compare, and the checks on media below then decide the case.
    heard.resize(c.heard.size());
  }
  if (c.shuffle) std::sort(heard.begin(), heard.end());
  EXPECT_EQ(heard, c.heard);
  // Nothing more starts, nothing is left open, and the show goes on.
  if (c.heard.empty()) {
    // The number of tries is fixed before ten more seconds pass, so a later slide change that
    // started another melody would be noticed.
    const auto tried = media.played.size();
    s.platform.Advance(10000);
    EXPECT_FALSE(media.playing);
    EXPECT_FALSE(media.open);
    EXPECT_EQ(media.played.size(), tried);
    EXPECT_TRUE(s.TempFiles().empty());
  }
  EXPECT_FALSE(s.Window().Closed());
  EndWithKey(s);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowBrokenMelodies,
    ::testing::Values(
        // The first melody fails: the second follows at once.
        BrokenMelodiesCase{MelodyFault::Open, {"SSSND.wav"}, false, false, {1, 2}},
        BrokenMelodiesCase{MelodyFault::Play, {"SSSND.wav"}, false, false, {1, 2}},
        BrokenMelodiesCase{MelodyFault::Reported, {"SSSND.wav"}, false, false, {1, 2}},
        // Two of three fail: the last one left still plays...
        BrokenMelodiesCase{MelodyFault::Open, {"SSSND.wav", "SSSND.mid"}, false, true, {2, 2, 2}},
        BrokenMelodiesCase{MelodyFault::Reported, {"SSSND.wav", "SSSND.mid"}, false, true, {2, 2, 2}},
        BrokenMelodiesCase{MelodyFault::Open, {"SSSND.wav", "SSSND.mid"}, true, true, {2, 2, 2}},
        BrokenMelodiesCase{MelodyFault::Reported, {"SSSND.mid", "SSSND.mp3"}, true, false, {0}},
        // ...while with none that plays the music stops, repeated or not.
        BrokenMelodiesCase{MelodyFault::Open, {"SSSND.wav", "SSSND.mid", "SSSND.mp3"}, false, true, {}},
        BrokenMelodiesCase{MelodyFault::Open, {"SSSND.wav", "SSSND.mid", "SSSND.mp3"}, true, true, {}},
        BrokenMelodiesCase{MelodyFault::Open, {"SSSND.wav", "SSSND.mid", "SSSND.mp3"}, false, false, {}},
        BrokenMelodiesCase{MelodyFault::Reported, {"SSSND.wav", "SSSND.mid", "SSSND.mp3"}, false, true, {}},
        BrokenMelodiesCase{MelodyFault::Reported, {"SSSND.wav", "SSSND.mid", "SSSND.mp3"}, true, true, {}}));

TEST(ShowMusic, AfterEveryMelodyFailedAVideoEndTriesTheNextOnceMore) {
  Session s;
  SaverPlan plan = Pictures(3, 0);
  plan.images[1] = Video(640, 360, ".avi");
  plan.melodies = {Melody(".wav"), Melody(".mid")};
  plan.defaults.Mute = 0;
  plan.defaults.Loop = 1;
  s.Write(plan);
  auto& media = s.platform.media();
  // Both melodies refuse to open, so Start tries each of them once and gives up, which makes the
  // two opens counted below.
  media.fail_open = {"SSSND.wav", "SSSND.mid"};
  s.Start({"/s"});
  const auto opens = [&] {
    // rfind with position 0 tests for a prefix. Asking for SSSND as well leaves out the video,
    // whose device is opened under another file name.
    return std::count_if(s.platform.log.begin(), s.platform.log.end(),
                         [](const std::string& l) { return l.rfind("media.open", 0) == 0 && l.find("SSSND") != std::string::npos; });
  };
  EXPECT_EQ(opens(), 2);
  s.platform.Advance(2000);
  ASSERT_TRUE(s.Window().VideoPlaying());
  // A device that plays melodies again after the video.
  media.fail_open.clear();
  s.platform.CompleteMedia(MediaResult::Successful);
  s.platform.Advance(1);
  EXPECT_EQ(opens(), 3);
  EXPECT_TRUE(media.playing);
  // The order goes on where it stopped: the second melody was the last one tried, so the next is
  // the first again.
  EXPECT_EQ(MelodyOf(media.file_name), 0);
  EndWithKey(s);
}

class ShowInput : public ::testing::Test {
 protected:
  // The plan is written but not started, so each test can still add hooks or answers before or
  // after its own Start.
  void SetUp() override {
    SaverPlan plan = Pictures(3, 0);
    plan.melodies = {Melody(".wav")};
    plan.defaults.Mute = 0;
    plan.defaults.EffectSpeed = 1;  // 800 steps: long enough to interrupt
    // The effect list is a string of byte values, not digits, so this is the single effect number
    // 1. With just one in the list, each slide change uses the same long effect.
    plan.strings[payload::kDefaultEffects] = std::string(1, static_cast<char>(1));
    plan.strings[payload::kExitAddress] = "https://exit.example/";
    s.Write(plan);
    // With this value set the show asks for the password before it closes, which the tests on the
    // check rely on.
    s.registry.Set("Control Panel\\Desktop", "ScreenSaveUsePassword", platform::MemoryRegistry::Dword{1});
  }
  Session s;
};

TEST_F(ShowInput, InputDuringATransitionStopsMusicAtOnceThenTheEffectThenChecksThePassword) {
  s.Start({"/s"});
  // It starts as true so that the test fails if the password is never asked for, not only if it is
  // asked for too early.
  bool in_transition_at_verify = true;
  s.platform.saver().on_verify = [&] { in_transition_at_verify = s.Window().Trans().InTransition; };
  int steps_seen = 0, key_at = -1, after_key = 0;
  // The hook runs while messages are processed. It ignores calls outside an effect, posts the key
  // at the third call within one, and from then on counts the calls for which the effect is still
  // running.
  s.platform.on_process = [&](int count) {
    if (!s.Window().Trans().InTransition) return;
    if (key_at >= 0) {
      ++after_key;
    } else if (++steps_seen == 3) {
      key_at = count;
      s.platform.PostKey('Q');
    }
  };
  // The effect, the key and the password check all happen inside this one call, so the results can
  // be read right after it.
  s.platform.Advance(2000);
  ASSERT_GE(key_at, 0);
  EXPECT_LE(after_key, 1);  // the effect stops after at most one more step
  EXPECT_FALSE(in_transition_at_verify);
  EXPECT_TRUE(s.Window().Closed());
  const auto& log = s.platform.log;
  // This finds the first close in the log. Both searches are checked against the end before their
  // positions are compared, because a missing entry would make the comparison meaningless.
  const auto close = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("media.close", 0) == 0; });
  const auto verify = std::find(log.begin(), log.end(), "verify-password 4096");
  ASSERT_NE(close, log.end());
  ASSERT_NE(verify, log.end());
  EXPECT_LT(close, verify);  // the music stopped before the password check
  // The key that interrupted the effect must lead to one password question, not to a second one
  // after the effect has ended.
  EXPECT_EQ(std::count(log.begin(), log.end(), "verify-password 4096"), 1);
  ASSERT_EQ(s.platform.shell().opened.size(), 1u);
  EXPECT_EQ(s.platform.shell().opened[0].first, "https://exit.example/");
  EXPECT_TRUE(s.TempFiles().empty());
}

TEST_F(ShowInput, ARefusedPasswordLetsTheShowGoOn) {
  s.Start({"/s"});
  // Only one refusal is queued, so the second key further down is accepted and closes the show.
  s.platform.saver().answers = {PasswordCheck::Refused};
  // The cursor is shown and hidden by counting, so an equal count before and after means that the
  // two calls balance.
  const int cursor = s.platform.saver().cursor_count;
  s.platform.PostKey('Q');
  s.platform.Pump0();
  EXPECT_FALSE(s.Window().Closed());
  EXPECT_TRUE(s.platform.slide_timer().enabled);
  EXPECT_EQ(s.platform.saver().cursor_count, cursor);  // shown for the dialog, hidden again
  EXPECT_TRUE(s.platform.app().input_watch);
  s.platform.Advance(2000);
  EXPECT_EQ(s.ShownColour(), 1);
  s.platform.PostKey('Q');
  s.platform.Pump0();
  EXPECT_TRUE(s.Window().Closed());
  EXPECT_TRUE(s.TempFiles().empty());
}

TEST_F(ShowInput, ARefusedPasswordAfterInputDuringAnEffectGoesOnWithoutMusic) {
  s.Start({"/s"});
  ASSERT_TRUE(s.platform.media().playing);
  s.platform.saver().answers = {PasswordCheck::Refused};
  bool sent = false;
  s.platform.on_process = [&](int) {
    // The flag limits this to a single key. A second one would ask for the password again, with no
    // refusal left, and close the show.
    if (!sent && s.Window().Trans().InTransition) {
      sent = true;
      s.platform.PostKey('Q');
    }
  };
  s.platform.Advance(2000);
  ASSERT_TRUE(sent);
  s.platform.on_process = nullptr;
  EXPECT_FALSE(s.Window().Closed());
  EXPECT_FALSE(s.Window().Trans().InTransition);
  EXPECT_FALSE(s.platform.media().open);
  EXPECT_TRUE(s.platform.slide_timer().enabled);
  // The pictures go on; the music does not come back.
  const auto played = s.platform.media().played.size();
  const int shown = s.ShownColour();
  s.platform.Advance(20000);
  EXPECT_NE(s.ShownColour(), shown);
  EXPECT_EQ(s.platform.media().played.size(), played);
  EXPECT_FALSE(s.platform.media().playing);
  EndWithKey(s);
}

// Where the slide timer was off before the password dialog (one picture
// only, or a video playing), a refused password leaves it off: pictures
// would otherwise start changing under a single picture or behind a video.
TEST(ShowRefusedPassword, LeavesAStoppedSlideTimerStopped) {
  // The timer is off for a different reason in each round: there is nothing to change to, or a
  // video is playing.
  for (const bool video : {false, true}) {
    SCOPED_TRACE(video ? "during a video" : "one picture");
    Session s;
    SaverPlan plan = Pictures(video ? 3 : 1, 0);
    if (video) plan.images[1] = Video(640, 360, ".avi");
    s.Write(plan);
    s.registry.Set("Control Panel\\Desktop", "ScreenSaveUsePassword", platform::MemoryRegistry::Dword{1});
    s.Start({"/s"});
    // One period brings up the video at index 1 in the second round. In the first it passes
    // without effect.
    s.platform.Advance(2000);
    ASSERT_EQ(s.Window().VideoPlaying(), video);
    ASSERT_FALSE(s.platform.slide_timer().enabled);
    s.platform.saver().answers = {PasswordCheck::Refused};
    s.platform.PostKey('Q');
    s.platform.Pump0();
    ASSERT_FALSE(s.Window().Closed());
    EXPECT_FALSE(s.platform.slide_timer().enabled);
    EXPECT_EQ(s.Window().VideoPlaying(), video);
    if (video) {
      // The video still hands over to the next picture when it ends.
      s.platform.CompleteMedia(MediaResult::Successful);
      s.platform.Advance(1);
      EXPECT_EQ(s.ShownColour(), 2);
      // A picture is on screen again with others to follow, so this is where the timer has to come
      // back.
      EXPECT_TRUE(s.platform.slide_timer().enabled);
    }
    EndWithKey(s);
  }
}

struct MoveCase {
  int dx, dy;
  bool ends;
};

class ShowMouse : public ::testing::TestWithParam<MoveCase> {};

// The limit holds for each axis separately: a move of (5, 5) is about 7 pixels long yet does not
// end the show, while (6, 0) does.
TEST_P(ShowMouse, EndsOnlyBeyondFivePixelsFromTheStart) {
  Session s;
  s.Write(Pictures(2, 0));
  // The pointer is placed before Start, because moves are measured from where it was when the show
  // began.
  s.platform.saver().cursor = {100, 100};
  s.Start({"/s"});
  const auto c = GetParam();
  s.platform.PostMouseMove(100 + c.dx, 100 + c.dy);
  s.platform.Pump0();
  EXPECT_EQ(s.Window().Closed(), c.ends);
}

INSTANTIATE_TEST_SUITE_P(Moves, ShowMouse,
                         ::testing::Values(MoveCase{5, 5, false}, MoveCase{-5, 0, false}, MoveCase{6, 0, true},
                                           MoveCase{0, -6, true}));

TEST(ShowInputKinds, ReleasesAndDoubleClicksDoNotEndTheShowARightPressDoes) {
  Session s;
  s.Write(Pictures(2, 0));
  s.Start({"/s"});
  for (std::uint32_t code : {platform::msg::kLButtonUp, platform::msg::kLButtonDblClk, platform::msg::kMouseWheel})
    s.platform.PostInput({code, 0, 0});
  // With the pointer starting at x = 400, this move is 3 pixels away and the next one 6. The two
  // are only 3 apart, so measuring from the last position would never end the show.
  s.platform.PostMouseMove(403, 300);  // slow moves add up from the start point
  s.platform.Pump0();
  EXPECT_FALSE(s.Window().Closed());
  s.platform.PostMouseMove(406, 300);
  s.platform.Pump0();
  EXPECT_TRUE(s.Window().Closed());
  // The first show is closed by now, so the right button needs a session of its own.
  Session t;
  t.Write(Pictures(2, 0));
  t.Start({"/s"});
  t.platform.PostInput({platform::msg::kRButtonDown, 0, 0});
  t.platform.Pump0();
  EXPECT_TRUE(t.Window().Closed());
}

TEST(ShowWallpaper, TheKeyMakesThePictureTheWallpaperAndTheShowGoesOn) {
  // Stretch 1 has to be stored as wallpaper style 2, which Windows stretches over the screen, and
  // stretch 2 as style 0, which it does not stretch.
  for (int stretch : {1, 2}) {
    Session s;
    SaverPlan plan = Pictures(2, 0);
    plan.defaults.Stretch = stretch;
    s.Write(plan);
    s.Start({"/s"});
    s.platform.PostKey(platform::msg::kVkF2);
    // The release is posted as well, because a real key press sends both and either one could end
    // the show.
    s.platform.PostInput({platform::msg::kKeyUp, platform::msg::kVkF2, 0});
    s.platform.Pump0();
    EXPECT_FALSE(s.Window().Closed());  // neither the press nor the release ends it
    ASSERT_EQ(s.platform.window().texts.size(), 1u);
    EXPECT_EQ(s.platform.window().texts[0].text, "Setting this picture as wallpaper");
    const auto file = s.Root() / "windows" / "Screen Saver Wallpaper.bmp";
    ASSERT_TRUE(std::filesystem::exists(file));
    const gfx::Bitmap wall = gs::support::ReadBmpFile(file.string());
    // A 40 x 30 picture has the same 4:3 shape as the screen, so its colour reaches the corner
    // under both settings.
    EXPECT_EQ(wall.At(0, 0), kColours[0]);
    const auto* style = s.registry.Get("Control Panel\\Desktop", "WallpaperStyle");
    // Get gives a pointer that is null for a missing value, so it is asserted before it is
    // followed.
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(std::get<platform::MemoryRegistry::String>(*style).bytes, stretch == 1 ? "2" : "0");
    const auto* path = s.registry.Get("Control Panel\\Desktop", "Wallpaper");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::get<platform::MemoryRegistry::String>(*path).bytes, file.string());
    EXPECT_EQ(s.platform.shell().wallpaper_applied, 1);
    EndWithKey(s);
  }
}

TEST(ShowDamaged, OneBoxAndNothingElseRuns) {
  // Both the show and the settings dialog need the payload, so each mode has to stop with the same
  // single message.
  for (const char* mode : {"/s", "/c"}) {
    Session s;
    s.Write(SaverPlan(), /*bare=*/true);
    s.Start({mode});
    ASSERT_EQ(s.platform.app().boxes.size(), 1u) << mode;
    EXPECT_EQ(s.platform.app().boxes[0].text,
              "The screen saver can not run because of one of the following reasons:\r\n\r\n"
              "* The file is corrupted\r\n* Your computer is out of resources\r\n* Windows error");
    EXPECT_EQ(s.platform.app().boxes[0].caption, "Screen Saver");
    EXPECT_EQ(s.platform.app().boxes[0].icon, platform::MessageIcon::Stop);
    EXPECT_TRUE(s.platform.app().terminated);
    EXPECT_FALSE(s.platform.slide_timer().enabled);
    EXPECT_FALSE(s.platform.app().input_watch);
    EXPECT_TRUE(s.platform.media().played.empty());
    EXPECT_FALSE(s.platform.window().visible);
    EXPECT_TRUE(s.TempFiles().empty());
  }
}

TEST(ShowDamaged, AnEffectListOutsideTheListFailsTheLoad) {
  Session s;
  SaverPlan plan = Pictures(2, 0);
  // The list is one byte with the value 103, which is no valid effect number, so loading stops
  // there although the pictures are fine.
  plan.strings[payload::kDefaultEffects] = std::string(1, static_cast<char>(103));
  s.Write(plan);
  s.Start({"/s"});
  EXPECT_EQ(s.platform.app().boxes.size(), 1u);
  EXPECT_EQ(s.platform.app().boxes[0].caption, "Screen Saver");  // the title is set after the effect list
  EXPECT_TRUE(s.platform.app().terminated);
}

TEST(ShowDamaged, ABackgroundThatCannotBeDecodedFailsTheLoadUnderTheTitle) {
  Session s;
  SaverPlan plan = Pictures(2, 0);
  // The extension says bitmap but the bytes are text, so the failure comes at decoding, after the
  // temporary copy was made. That copy has to be gone as well.
  plan.background = Item{".bmp", {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'}};
  s.Write(plan);
  s.Start({"/s"});
  ASSERT_EQ(s.platform.app().boxes.size(), 1u);
  EXPECT_EQ(s.platform.app().boxes[0].caption, "Test Saver") << "the title is known by then";
  EXPECT_TRUE(s.platform.app().terminated);
  EXPECT_TRUE(s.TempFiles().empty());
}

TEST(ShowFailures, ADamagedPictureIsSkippedAndThePreviousOneStaysForAPeriod) {
  Session s;
  SaverPlan plan = Pictures(3, 0);
  plan.images[1] = Item{".jpg", {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'}};
  s.Write(plan);
  // The second entry is the damaged picture's turn, in which picture 0 stays for the full period.
  // Picture 2 then follows at its usual time and the order wraps to 0.
  EXPECT_EQ(RunShow(s, 3), (std::vector<int>{0, 0, 2, 0}));
  EXPECT_TRUE(s.platform.slide_timer().enabled);
  EndWithKey(s);
}

TEST(ShowFirstPicture, IsDrawnOverTheBackgroundAndRepaintedWhole) {
  Session s;
  SaverPlan plan = Pictures(2, 0);
  plan.images[0] = Picture(kColours[2], 40, 30);
  // Without resizing the small picture leaves most of the screen free, so the background around it
  // can be checked.
  plan.defaults.Stretch = slideshow::kNoResize;
  s.Write(plan);
  s.Start({"/s"});
  // 40 x 30 at natural size, centred on 800 x 600: (380, 285) to (420, 315).
  const gfx::Bitmap& shown = s.platform.image().Picture();
  // A colour reference keeps red in its lowest byte, so 0x00102030 is red 0x30, green 0x20 and
  // blue 0x10.
  const gfx::Pixel background = gfx::FromColorRef(0x00102030);
  // These points lie just outside each edge. Right and bottom are exclusive, so 420 and 315 are
  // already background, while (419, 314) is the picture's last pixel.
  for (auto [x, y] : {std::pair{0, 0}, {379, 300}, {420, 300}, {400, 284}, {400, 315}, {799, 599}})
    EXPECT_EQ(shown.At(x, y), background) << x << "," << y;
  for (auto [x, y] : {std::pair{380, 285}, {419, 314}}) EXPECT_EQ(shown.At(x, y), kColours[2]) << x << "," << y;
  const auto& asked = s.platform.image().invalidated;
  // The request must cover the whole screen and not just the picture's rectangle, or the
  // background around it would not be painted.
  EXPECT_NE(std::find(asked.begin(), asked.end(), gfx::Rect{0, 0, 800, 600}), asked.end());
  EndWithKey(s);
}

TEST(ShowBackground, APictureIsTiledFromTheTopLeftCorner) {
  Session s;
  SaverPlan plan = Pictures(0, 0);
  gfx::Bitmap tile(300, 250);
  tile.Fill(gfx::Rgb(10, 20, 30));
  // One bright pixel marks the corner of each copy, so its position on the background shows where
  // a tile begins.
  tile.At(0, 0) = gfx::Rgb(250, 250, 250);
  plan.background = Item{".bmp", imaging::EncodeBmp24(tile)};
  s.Write(plan);
  s.Start({"/s"});
  const gfx::Bitmap& bg = s.Window().BackgroundBitmap;
  ASSERT_EQ(bg.Width(), 800);
  // Copies begin at columns 0, 300 and 600 and at rows 0, 250 and 500. The one at column 600 would
  // reach 900, so it is cut off at the screen's edge of 800.
  for (auto [x, y] : {std::pair{0, 0}, {300, 0}, {600, 0}, {0, 250}, {600, 500}})
    EXPECT_EQ(bg.At(x, y), gfx::Rgb(250, 250, 250)) << x << "," << y;
  EXPECT_EQ(bg.At(301, 0), gfx::Rgb(10, 20, 30));
  // The show is still running here, so the background's temporary copy is deleted once it is
  // loaded and not only at the end.
  EXPECT_TRUE(s.TempFiles().empty());
}

}  // namespace
}  // namespace gs::shell::testing

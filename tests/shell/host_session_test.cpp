// Shows whose host (a screen saver daemon, a screen locker, a window
// manager) ends, restarts or resizes them, on the fake platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "shell/session.h"

namespace gs::shell::testing {
namespace {

using platform::MediaResult;

// The background colour of SaverPlan, 0x00BBGGRR 0x00102030.
const gfx::Pixel kBackground = gfx::Rgb(0x30, 0x20, 0x10);

SaverPlan ThreePicturesAndAMelody() {
  SaverPlan plan;
  for (int i = 0; i < 3; ++i) plan.images.push_back(Picture(kColours[i]));
  plan.melodies = {Melody(".wav"), Melody(".mid")};
  plan.defaults.Mute = 0;
  plan.strings[payload::kExitAddress] = "https://exit.example/";
  return plan;
}

// Plays `plan` with one slow effect between the pictures and does `during`
// once, as soon as that effect is under way; false when no effect began.
bool DuringTheFirstEffect(Session& s, SaverPlan plan, const std::function<void()>& during) {
  plan.defaults.EffectSpeed = 1;
  plan.strings[payload::kDefaultEffects] = std::string(1, static_cast<char>(1));
  s.Write(plan);
  s.Start({"/s"});
  bool done = false;
  s.platform.on_process = [&](int) {
    if (done || !s.Window().Trans().InTransition) return;
    done = true;
    during();
  };
  s.platform.Advance(2000);
  s.platform.on_process = nullptr;
  return done;
}

struct EndCase {
  const char* name;
  bool by_host;
  bool address_opened;
};

class ShowEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ShowEnd, OpensTheExitAddressOnlyWhenTheUserEndsIt) {
  const EndCase c = GetParam();
  Session s;
  s.Write(ThreePicturesAndAMelody());
  s.Start({"/s"});
  s.platform.Advance(2000);
  ASSERT_FALSE(s.TempFiles().empty());  // the melody's copy
  if (c.by_host) {
    s.platform.events()->OnHostEnded();
  } else {
    s.platform.PostClose();
    s.platform.Pump0();
  }
  EXPECT_TRUE(s.Window().Closed());
  EXPECT_TRUE(s.platform.app().terminated);
  EXPECT_TRUE(s.platform.window().destroyed);
  EXPECT_EQ(s.Window().EndedByHost(), c.by_host);
  EXPECT_EQ(s.platform.shell().opened.size(), c.address_opened ? 1u : 0u);
  // Either way nothing is left behind.
  EXPECT_TRUE(s.TempFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Both, ShowEnd,
                         ::testing::Values(EndCase{"user", false, true}, EndCase{"host", true, false}),
                         [](const ::testing::TestParamInfo<EndCase>& c) { return std::string(c.param.name); });

TEST(ShowEnd, AHostEndingTheShowDuringAnEffectStillLeavesNothing) {
  Session s;
  EXPECT_TRUE(DuringTheFirstEffect(s, ThreePicturesAndAMelody(), [&] { s.platform.events()->OnHostEnded(); }));
  EXPECT_TRUE(s.Window().Closed());
  EXPECT_TRUE(s.platform.shell().opened.empty());
  EXPECT_TRUE(s.TempFiles().empty());
}

TEST(ShowEnd, ARunEndedWhileItStartsLeavesNoMelodyCopy) {
  Session s;
  s.Write(ThreePicturesAndAMelody());
  // The window the show was to be drawn into is gone: the application is
  // asked to end while the show is being set up.
  s.platform.saver().on_prepare = [&] { s.platform.app().Terminate(); };
  s.Start({"/s"});
  EXPECT_TRUE(s.platform.app().terminated);
  EXPECT_TRUE(s.TempFiles().empty());
  EXPECT_FALSE(s.platform.media().playing);
  EXPECT_TRUE(s.platform.shell().opened.empty());
}

TEST(ShowRestart, BeginsAgainWithTheFirstPictureAndMelody) {
  Session s;
  s.Write(ThreePicturesAndAMelody());
  s.Start({"/s"});
  EXPECT_EQ(s.ShownColour(), 0);
  s.platform.Advance(2000);
  s.platform.Advance(2000);
  ASSERT_EQ(s.ShownColour(), 2);
  s.platform.CompleteMedia(MediaResult::Successful);
  s.platform.Advance(0);
  ASSERT_EQ(s.platform.media().played.size(), 2u);

  s.platform.events()->OnRestartRequested();
  EXPECT_FALSE(s.Window().Closed());
  EXPECT_EQ(s.ShownColour(), 0);
  const auto& played = s.platform.media().played;
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(std::filesystem::path(played[2]).extension(), ".wav");
  // The next picture is the second again, one period later.
  s.platform.Advance(1999);
  EXPECT_EQ(s.ShownColour(), 0);
  s.platform.Advance(1);
  EXPECT_EQ(s.ShownColour(), 1);
  // Only the melody now playing has a copy.
  EXPECT_EQ(s.TempFiles().size(), 1u);
  s.platform.events()->OnHostEnded();
  EXPECT_TRUE(s.TempFiles().empty());
}

TEST(ShowRestart, DuringAnEffectWaitsForItAndDoesNotEndTheShow) {
  Session s;
  EXPECT_TRUE(DuringTheFirstEffect(s, ThreePicturesAndAMelody(), [&] { s.platform.events()->OnRestartRequested(); }));
  EXPECT_FALSE(s.Window().Closed());
  EXPECT_EQ(s.ShownColour(), 0);
}

struct ResizeCase {
  int width, height;
  // Columns at the middle row: the last of the background on the left, the
  // first and last of the picture, the first of the background on the right.
  int bg_left, first, last, bg_right;
};

class ShowResize : public ::testing::TestWithParam<ResizeCase> {};

// A 40 x 30 picture kept in proportion (display mode 2) fills an 800 x 600
// window; in a wider window it is as high as the window and centred:
// width = trunc(h * 40 / 30), from w/2 - width/2 to w/2 + width/2.
TEST_P(ShowResize, LaysTheBackgroundAndThePictureOutAgain) {
  const ResizeCase c = GetParam();
  Session s;
  SaverPlan plan;
  plan.images.push_back(Picture(kColours[0]));
  plan.defaults.Stretch = 2;
  s.Write(plan);
  s.Start({"/s"});
  ASSERT_EQ(s.platform.image().Picture().At(0, 300), kColours[0]);

  s.platform.window().client_width = s.platform.window().width = c.width;
  s.platform.window().client_height = s.platform.window().height = c.height;
  s.platform.image().Resize(c.width, c.height);
  s.platform.events()->OnResized();

  const gfx::Bitmap& shown = s.platform.image().Picture();
  const int y = c.height / 2;
  EXPECT_EQ(s.Window().BackgroundBitmap.Width(), c.width);
  EXPECT_EQ(s.Window().BackgroundBitmap.Height(), c.height);
  EXPECT_EQ(shown.At(0, 0), kBackground);
  EXPECT_EQ(shown.At(c.bg_left, y), kBackground);
  EXPECT_EQ(shown.At(c.first, y), kColours[0]);
  EXPECT_EQ(shown.At(c.last, y), kColours[0]);
  EXPECT_EQ(shown.At(c.bg_right, y), kBackground);
  EXPECT_EQ(shown.At(c.width - 1, c.height - 1), kBackground);
  EXPECT_FALSE(s.Window().Closed());
  EXPECT_TRUE(s.TempFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShowResize,
                         ::testing::Values(
                             // 400 x 200: width 266, from 200 - 133 = 67 to 333.
                             ResizeCase{400, 200, 66, 67, 332, 333},
                             // 1000 x 600: width 800, from 500 - 400 = 100 to 900.
                             ResizeCase{1000, 600, 99, 100, 899, 900}));

TEST(ShowResize, DuringAnEffectFollowsWhenItEnds) {
  Session s;
  SaverPlan plan;
  for (int i = 0; i < 2; ++i) plan.images.push_back(Picture(kColours[i]));
  plan.defaults.Stretch = 2;
  const bool resized = DuringTheFirstEffect(s, plan, [&] {
    s.platform.window().client_width = s.platform.window().width = 400;
    s.platform.window().client_height = s.platform.window().height = 200;
    s.platform.image().Resize(400, 200);
    s.platform.events()->OnResized();
  });
  ASSERT_TRUE(resized);
  EXPECT_FALSE(s.Window().Closed());
  const gfx::Bitmap& shown = s.platform.image().Picture();
  ASSERT_EQ(shown.Width(), 400);
  EXPECT_EQ(shown.At(66, 100), kBackground);
  EXPECT_EQ(shown.At(67, 100), kColours[1]);
  EXPECT_EQ(shown.At(332, 100), kColours[1]);
  EXPECT_EQ(shown.At(333, 100), kBackground);
}

TEST(ShowResize, ThePreviewPictureIsStretchedOverTheNewSize) {
  Session s(152, 112);
  SaverPlan plan;
  gfx::Bitmap preview(2, 1);
  preview.At(0, 0) = gfx::Rgb(255, 0, 0);
  preview.At(1, 0) = gfx::Rgb(0, 0, 255);
  plan.preview = Item{".bmp", imaging::EncodeBmp24(preview)};
  s.Write(plan);
  s.Start({"/p", "1234"});
  s.platform.window().client_width = s.platform.window().width = 300;
  s.platform.window().client_height = s.platform.window().height = 200;
  s.platform.image().Resize(300, 200);
  s.platform.events()->OnResized();
  const gfx::Bitmap& shown = s.platform.image().Picture();
  EXPECT_EQ(shown.At(149, 199), gfx::Rgb(255, 0, 0));
  EXPECT_EQ(shown.At(150, 0), gfx::Rgb(0, 0, 255));
  EXPECT_EQ(shown.At(299, 199), gfx::Rgb(0, 0, 255));
}

}  // namespace
}  // namespace gs::shell::testing

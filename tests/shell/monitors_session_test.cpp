// Shows on machines with several monitors: the show on the primary, the
// others black while it runs, and the mouse watched on all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "shell/session.h"

namespace gs::shell::testing {
namespace {

SaverPlan TwoPictures() {
  SaverPlan plan;
  plan.images = {Picture(kColours[0]), Picture(kColours[1])};
  return plan;
}

// Matches the start of the line only, so making and removing covers both count, whatever follows
// on the line. A show that covers and uncovers once gives 2.
int CoverCalls(const Session& s) {
  return static_cast<int>(std::count_if(s.platform.log.begin(), s.platform.log.end(), [](const std::string& line) {
    return line.rfind("cover-monitors", 0) == 0;
  }));
}

// A layout of monitors (the primary first, 800 x 600 at 0,0 as the fake
// screen is) and a start point of the mouse on a monitor other than the
// primary, with moves from there that do or do not end the show.
struct Layout {
  const char* name;
  std::vector<gfx::Rect> monitors;
  gfx::Point start;
};

// The test framework finds this by argument-dependent lookup, so it must stay in the namespace of
// Layout. Without it, a failing case would print the raw bytes of the struct.
void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

// Each start point has at least one negative coordinate, so code that takes positions as unsigned
// would fail here. The last one lies near x = 0: a move of 5,5 from -3,-100 leads to 2,-95, where
// x changes its sign and the distance must still come out as 5.
const Layout kLayouts[] = {
    {"a monitor left of the primary", {{0, 0, 800, 600}, {-1280, 0, 0, 1024}}, {-500, 300}},
    {"a monitor above the primary", {{0, 0, 800, 600}, {1024, 0, 2048, 768}, {-200, -768, 824, 0}}, {100, -300}},
    {"monitors left and right", {{0, 0, 800, 600}, {800, 0, 1600, 600}, {-1024, -168, 0, 600}}, {-3, -100}},
};

class Monitors : public ::testing::TestWithParam<Layout> {};

// The show of two pictures on the layout, the mouse at its start point.
void StartOn(Session& s, const Layout& layout) {
  s.Write(TwoPictures());
  // Monitors and cursor must be in place before Start, since the covers already exist when it
  // returns and later moves are measured from where the mouse was then.
  s.platform.shell().monitors = layout.monitors;
  s.platform.saver().cursor = layout.start;
  s.Start({"/s"});
}

TEST_P(Monitors, TheShowPlaysOnThePrimaryAndTheOthersAreBlackUntilItEnds) {
  const Layout& layout = GetParam();
  SCOPED_TRACE(layout.name);
  Session s;
  StartOn(s, layout);
  // The primary comes first in each layout and carries the show, so it is left out of the expected
  // covers.
  const std::vector<gfx::Rect> others(layout.monitors.begin() + 1, layout.monitors.end());
  // Stops the test on a wrong count, because the loop below indexes the covers by the expected
  // number.
  ASSERT_EQ(s.platform.saver().covers.size(), others.size());
  for (std::size_t i = 0; i < others.size(); ++i) {
    EXPECT_EQ(s.platform.saver().covers[i], others[i]) << i;
  }
  EXPECT_EQ(s.platform.image().Width(), 800);
  EXPECT_EQ(s.platform.image().Height(), 600);
  EXPECT_EQ(s.ShownColour(), 0);
  s.platform.Advance(2000);  // the covers stay through the show
  EXPECT_EQ(s.ShownColour(), 1);
  EXPECT_EQ(s.platform.saver().covers.size(), others.size());
  s.platform.PostKey('A');
  s.platform.Pump0();
  EXPECT_TRUE(s.Window().Closed());
  EXPECT_TRUE(s.platform.saver().covers.empty());
  EXPECT_EQ(CoverCalls(s), 2);  // made once, removed once
  // Destroying the saver after the show has closed must not remove the covers a second time, so
  // the count stays at 2.
  s.saver.reset();
  EXPECT_EQ(CoverCalls(s), 2);
}

TEST_P(Monitors, AMouseMoveOnAnotherMonitorEndsTheShowOnlyBeyondFivePixels) {
  const Layout& layout = GetParam();
  SCOPED_TRACE(layout.name);
  struct Move {
    int dx, dy;
    bool ends;
  };
  // The limit holds for each axis alone: 5,5 keeps the show running although the diagonal is about
  // 7 pixels long, while 6 pixels along one axis end it.
  for (const Move& m : {Move{5, 5, false}, Move{-5, -5, false}, Move{2, -1, false}, Move{-6, 0, true},
                        Move{0, 6, true}, Move{0, -6, true}}) {
    // A new session for each move, as a show that has ended cannot be tested again and earlier
    // moves must not add to this one.
    Session s;
    StartOn(s, layout);
    s.platform.PostMouseMove(layout.start.x + m.dx, layout.start.y + m.dy);
    s.platform.Pump0();
    EXPECT_EQ(s.Window().Closed(), m.ends) << "move " << m.dx << "," << m.dy;
    if (m.ends) {
      EXPECT_TRUE(s.platform.saver().covers.empty());
    }
  }
}

TEST_P(Monitors, SlowMovesOnAnotherMonitorAddUpFromTheStartPoint) {
  const Layout& layout = GetParam();
  SCOPED_TRACE(layout.name);
  Session s;
  StartOn(s, layout);
  // Each move is one pixel from the last but 1 to 5 from the start. If the distance were taken
  // from the previous position, the sixth step would also count as 1 and the show would never end.
  for (int step = 1; step <= 5; ++step) {
    s.platform.PostMouseMove(layout.start.x - step, layout.start.y);
    s.platform.Pump0();
    ASSERT_FALSE(s.Window().Closed()) << step;
  }
  s.platform.PostMouseMove(layout.start.x - 6, layout.start.y);
  s.platform.Pump0();
  EXPECT_TRUE(s.Window().Closed());
}

TEST_P(Monitors, AClickOnAnotherMonitorEndsTheShow) {
  const Layout& layout = GetParam();
  SCOPED_TRACE(layout.name);
  Session s;
  StartOn(s, layout);
  // The click is at the start point itself, so the button alone ends the show and not a movement
  // that came with it.
  s.platform.PostInput(
      {platform::msg::kLButtonDown, 0, platform::msg::MousePos(layout.start.x, layout.start.y)});
  s.platform.Pump0();
  EXPECT_TRUE(s.Window().Closed());
  EXPECT_TRUE(s.platform.saver().covers.empty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, Monitors, ::testing::ValuesIn(kLayouts));

// Covers both kinds of preview, with and without a window handle, both ways into the
// configuration, and the password change. Destroying the saver is checked too, as tear-down must
// not log a removal of covers that were never made.
TEST(MonitorsOther, OnlyTheFullScreenShowCoversMonitors) {
  const std::vector<gfx::Rect> two = {{0, 0, 800, 600}, {-1280, 0, 0, 1024}};
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"/p", "1234"}, {"/p"}, {"/c:1234"}, {}, {"/a", "777"}}) {
    Session s;
    s.Write(TwoPictures());
    s.platform.shell().monitors = two;
    s.Start(args);
    EXPECT_EQ(CoverCalls(s), 0) << (args.empty() ? std::string("no argument") : args[0]);
    s.saver.reset();
    EXPECT_EQ(CoverCalls(s), 0);
  }
}

// With nothing to cover, the platform is not called at all, not even with an empty list.
TEST(MonitorsOther, OneMonitorGetsNoCover) {
  Session s;
  s.Write(TwoPictures());
  s.Start({"/s"});
  s.platform.PostKey('A');
  s.platform.Pump0();
  EXPECT_TRUE(s.Window().Closed());
  EXPECT_EQ(CoverCalls(s), 0);
}

TEST(MonitorsOther, ACoveredShowWhosePayloadCannotBeReadLeavesNoCoverBehind) {
  Session s;
  s.Write({}, true);
  s.platform.shell().monitors = {{0, 0, 800, 600}, {800, 0, 1600, 600}};
  s.Start({"/s"});
  EXPECT_TRUE(s.platform.app().terminated);
  s.saver.reset();  // what the program does when its message loop ends
  // Checked only after the saver is gone, so the covers may be removed either by the failed start
  // or by the destructor.
  EXPECT_TRUE(s.platform.saver().covers.empty());
}

TEST(MonitorsOther, ARefusedPasswordKeepsTheCoversAndTheNextInputEndsTheShow) {
  Session s;
  s.Write(TwoPictures());
  s.registry.Set("Control Panel\\Desktop", "ScreenSaveUsePassword", platform::MemoryRegistry::Dword{1});
  s.platform.shell().monitors = {{0, 0, 800, 600}, {-1280, 0, 0, 1024}};
  s.platform.saver().cursor = {-500, 300};
  // One refusal is prepared, for the first move. The second move then ends the show although the
  // password switch is still on.
  s.platform.saver().answers = {platform::PasswordCheck::Refused};
  s.Start({"/s"});
  s.platform.PostMouseMove(-520, 300);
  s.platform.Pump0();
  EXPECT_FALSE(s.Window().Closed());
  EXPECT_EQ(s.platform.saver().covers.size(), 1u);
  // This is 30 pixels from the start point and 10 from the last position, so it passes the
  // five-pixel limit whichever of the two the show measures from after the refusal.
  s.platform.PostMouseMove(-530, 300);
  s.platform.Pump0();
  EXPECT_TRUE(s.Window().Closed());
  EXPECT_TRUE(s.platform.saver().covers.empty());
}

}  // namespace
}  // namespace gs::shell::testing

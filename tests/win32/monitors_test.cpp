// The monitors and their black covers, as Windows reports and makes them
// (wine reports one monitor, so covers are also made over given areas).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "win32/event_slot.h"
#include "win32/message_loop.h"
#include "win32/monitors.h"

namespace gs::win32 {
namespace {

// Checks the monitor list against the system metrics, then the cover windows laid over given
// areas, and last the mouse input that lands on a cover. Covers are looked up in two ways, through
// the object that owns them and by walking this thread's windows by class name, so a window the
// owner has lost track of still shows up. Tests that need a visible window first probe for a
// display and skip without one. Input is posted to a cover, taken out by the message loop and
// recorded by a watcher reached through the event slot.
BOOL CALLBACK AddCover(HWND w, LPARAM data) {
  char name[64] = {};
  GetClassNameA(w, name, sizeof name);
  if (std::string(name) == kCoverClass) reinterpret_cast<std::vector<HWND>*>(data)->push_back(w);
  return TRUE;
}

// The enumeration calls back before it returns, so handing it the address of the local vector is
// sound.
std::vector<HWND> CoversOfThisThread() {
  std::vector<HWND> found;
  EnumThreadWindows(GetCurrentThreadId(), AddCover, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Wine makes windows only where it has a display.
bool CanMakeWindows() {
  HWND probe = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!probe) return false;
  DestroyWindow(probe);
  return true;
}

// Screen coordinates with right and bottom exclusive; if the call fails, the result is all zeros.
gfx::Rect WindowRect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return {r.left, r.top, r.right, r.bottom};
}

TEST(Monitors, ThePrimaryComesFirstWithTheScreensSize) {
  const std::vector<gfx::Rect> monitors = EnumerateMonitors();
  ASSERT_EQ(static_cast<int>(monitors.size()), GetSystemMetrics(SM_CMONITORS));
  // Windows puts the primary's top left corner at the origin of the virtual screen.
  EXPECT_EQ(monitors[0], (gfx::Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
  // Negative when a monitor lies left of or above the primary.
  const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const gfx::Rect virtual_screen{vx, vy, vx + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                 vy + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  for (const gfx::Rect& m : monitors) {
    EXPECT_FALSE(m.Empty());
    EXPECT_TRUE(m.left >= virtual_screen.left && m.top >= virtual_screen.top && m.right <= virtual_screen.right &&
                m.bottom <= virtual_screen.bottom);
  }
}

TEST(Monitors, CoveringAllButThePrimaryMakesOneWindowPerOtherMonitor) {
  const std::vector<gfx::Rect> monitors = EnumerateMonitors();
  MonitorCovers covers;
  // With one monitor the range is empty and no window is expected; the list must hold at least the
  // primary.
  covers.Cover(std::vector<gfx::Rect>(monitors.begin() + 1, monitors.end()));
  EXPECT_EQ(covers.Windows().size(), monitors.size() - 1);
  EXPECT_EQ(CoversOfThisThread().size(), monitors.size() - 1);
}

TEST(Monitors, CoversAreBlackTopmostPopUpsOverTheirAreasUntilReplaced) {
  if (!CanMakeWindows()) GTEST_SKIP() << "no display to make windows on";
  // 1280 x 1024 left of the origin and 800 x 600 above it, so negative coordinates are covered on
  // both axes.
  const std::vector<gfx::Rect> areas = {{-1280, -256, 0, 768}, {1024, -600, 1824, 0}};
  HWND first = nullptr;
  {
    // The inner scope destroys the covers before the last check, which expects no window left.
    MonitorCovers covers;
    covers.Cover(areas);
    ASSERT_EQ(covers.Windows().size(), 2u);
    EXPECT_EQ(CoversOfThisThread().size(), 2u);
    for (std::size_t i = 0; i < areas.size(); ++i) {
      HWND w = covers.Windows()[i];
      EXPECT_EQ(WindowRect(w), areas[i]) << i;
      EXPECT_TRUE(IsWindowVisible(w)) << i;
      const LONG_PTR style = GetWindowLongPtrA(w, GWL_STYLE);
      EXPECT_TRUE(style & WS_POPUP) << i;
      // WS_CAPTION includes WS_BORDER, so even a thin border fails here.
      EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME)) << i;
      const LONG_PTR ex = GetWindowLongPtrA(w, GWL_EXSTYLE);
      EXPECT_TRUE(ex & WS_EX_TOPMOST) << i;
      EXPECT_TRUE(ex & WS_EX_TOOLWINDOW) << i;
      EXPECT_EQ(reinterpret_cast<HGDIOBJ>(GetClassLongPtrA(w, GCLP_HBRBACKGROUND)), GetStockObject(BLACK_BRUSH)) << i;
    }
    first = covers.Windows()[0];
    // Alt+F4 on a cover closes nothing: only the show removes it.
    SendMessageA(first, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(first));
    covers.Cover({areas[1]});
    EXPECT_FALSE(IsWindow(first));
    ASSERT_EQ(CoversOfThisThread().size(), 1u);
    EXPECT_EQ(WindowRect(covers.Windows()[0]), areas[1]);
  }
  EXPECT_TRUE(CoversOfThisThread().empty());
}

struct Watch : platform::PlatformEvents {
  std::vector<platform::InputMessage> seen;
  void OnCloseRequested() override {}
  void OnSlideTimer() override {}
  void OnDemoTimer() override {}
  void OnMediaNotify(platform::MediaResult) override {}
  void OnInputMessage(const platform::InputMessage& m) override { seen.push_back(m); }
  void OnPanelCommand(platform::PanelCommand) override {}
  void OnAboutLinkClick() override {}
};

TEST(Monitors, MouseInputOnACoverReachesTheWatchInVirtualScreenCoordinates) {
  if (!CanMakeWindows()) GTEST_SKIP() << "no display to make windows on";
  MonitorCovers covers;
  covers.Cover({{-1280, -256, 0, 768}});
  ASSERT_EQ(covers.Windows().size(), 1u);
  HWND cover = covers.Windows()[0];
  EventSlot slot;
  Watch watch;
  slot.Set(&watch);
  WinMessageLoop loop(slot);
  loop.SetInputWatch(true);
  // Tagged by their key state, apart from moves the system may make itself.
  PostMessageA(cover, WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(30, 40));
  // The second message differs in both position and code, so a mix-up in order would show.
  PostMessageA(cover, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(0, 2));
  loop.ProcessMessages();
  std::vector<platform::InputMessage> tagged;
  for (const auto& m : watch.seen)
    if (m.wparam & MK_SHIFT) tagged.push_back(m);
  ASSERT_EQ(tagged.size(), 2u);
  EXPECT_EQ(tagged[0].code, platform::msg::kMouseMove);
  // Client point plus the cover's corner: -1280 + 30 = -1250 and -256 + 40 = -216.
  EXPECT_EQ(tagged[0].lparam, platform::msg::MousePos(-1250, -216));
  EXPECT_EQ(tagged[1].code, platform::msg::kRButtonDown);
  EXPECT_EQ(tagged[1].lparam, platform::msg::MousePos(-1280, -254));
}

}  // namespace
}  // namespace gs::win32

// The show's main window as Windows sees it: while the show runs, the
// system's request to start the screen saver never reaches the window's own
// procedure (which would hand it to DefWindowProc and start a second saver).
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "win32/event_slot.h"
#include "win32/message_loop.h"
#include "win32/window.h"
#include "win32/window_support.h"

namespace gs::win32 {
namespace {

// Stands between the show's hook and the window's own procedure and notes
// the system commands that get through. It answers them itself, so that
// nothing here asks the system for anything.
std::vector<WPARAM> g_reached;
WNDPROC g_own_proc = nullptr;

LRESULT CALLBACK Recorder(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SYSCOMMAND) {
    g_reached.push_back(wparam & 0xFFF0);
    return 0;
  }
  return CallWindowProcA(g_own_proc, hwnd, message, wparam, lparam);
}

TEST(MainWindow, TheHookedWindowSwallowsTheRequestToStartTheScreenSaver) {
  if (!testing::CanMakeWindows()) GTEST_SKIP() << "no display to make windows on";
  EventSlot slot;
  WinMessageLoop loop(slot);
  WinMainWindow window(GetModuleHandleA(nullptr), nullptr, loop, slot);
  HWND hwnd = window.Hwnd();
  ASSERT_TRUE(hwnd);
  g_reached.clear();
  g_own_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Recorder)));

  window.HookWindowProc();
  SendMessageA(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
  // The low four bits are the system's own and do not change the command.
  SendMessageA(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE | 2, 0);
  SendMessageA(hwnd, WM_SYSCOMMAND, SC_MONITORPOWER, -1);
  EXPECT_EQ(g_reached, std::vector<WPARAM>{SC_MONITORPOWER});

  // Once unhooked the window is as it was: the request gets through.
  window.UnhookWindowProc();
  SendMessageA(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
  EXPECT_EQ(g_reached, (std::vector<WPARAM>{SC_MONITORPOWER, SC_SCREENSAVE}));
  window.DestroyQuietly();
}

}  // namespace
}  // namespace gs::win32

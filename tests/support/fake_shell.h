#pragma once
// The shell and desktop, and the screen-saver host's system services.
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_loop.h"

namespace gs::platform {

struct FakeShell : Shell {
  explicit FakeShell(FakeLoop& loop) : loop_(loop) {}
  void OpenDefault(const std::string& target, WindowHandle owner) override;
  int ScreenWidth() override { return screen_width; }
  int ScreenHeight() override { return screen_height; }
  std::vector<gfx::Rect> Monitors() override;
  void CaptureDesktop(gfx::Bitmap& into) override;
  void ApplyDesktopWallpaper() override;
  void SetTaskbarVisible(bool v) override { loop_.log.push_back(v ? "taskbar.show" : "taskbar.hide"); }

  std::vector<std::pair<std::string, WindowHandle>> opened;
  int screen_width = 0, screen_height = 0;
  // The monitors, the primary first; when empty, one of the screen's size
  // at 0,0.
  std::vector<gfx::Rect> monitors;
  gfx::Bitmap desktop;  // what CaptureDesktop copies
  int captures = 0, wallpaper_applied = 0;

 private:
  FakeLoop& loop_;
};

struct FakeSaver : SaverSystem {
  explicit FakeSaver(FakeLoop& loop) : loop_(loop) {}
  void HideWindowWithCaption(const std::string& c) override { loop_.log.push_back("hide-caption " + c); }
  void SetScreenSaverRunning(bool r) override { loop_.log.push_back(r ? "saver-running 1" : "saver-running 0"); }
  void ShowCursor(bool s) override;
  gfx::Point CursorPos() override { return cursor; }
  void PrepareFullScreen(bool maximize, bool borderless, bool on_top) override;
  void CoverMonitors(const std::vector<gfx::Rect>& areas) override;
  void HookWindowProc() override { loop_.log.push_back("hook-proc"); }
  void UnhookWindowProc() override { loop_.log.push_back("unhook-proc"); }
  void EmbedPreview(WindowHandle parent, bool size_to_screen) override;
  void ShowConfigDialog() override { loop_.log.push_back("config-dialog"); }
  void SetDisplayPropertiesEnabled(bool enabled, bool to_foreground) override;
  void MinimizeWindow() override { loop_.log.push_back("minimize"); }
  bool ChangePassword(WindowHandle parent) override;
  WindowHandle ForegroundWindow() override { return 0x1000; }
  PasswordCheck VerifyScreenSavePassword(WindowHandle owner) override;

  int cursor_count = 0;  // ShowCursor's counter, 0 at start
  gfx::Point cursor{400, 300};
  std::vector<gfx::Rect> covers;  // the black covers now up
  std::deque<PasswordCheck> answers;  // next results; Accepted when empty
  std::function<void()> on_verify;
  // Runs as the window is made full screen (a host's window found gone).
  std::function<void()> on_prepare;

 private:
  FakeLoop& loop_;
};

}  // namespace gs::platform

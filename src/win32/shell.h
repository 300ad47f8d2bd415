#pragma once
// The shell: opening addresses, the screen, the desktop picture and wallpaper,
// and the taskbar.
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "win32/monitors.h"

namespace gs::win32 {

class WinShell : public platform::Shell {
 public:
  void OpenDefault(const std::string& target, platform::WindowHandle owner) override;
  int ScreenWidth() override { return GetSystemMetrics(SM_CXSCREEN); }
  int ScreenHeight() override { return GetSystemMetrics(SM_CYSCREEN); }
  std::vector<gfx::Rect> Monitors() override { return EnumerateMonitors(); }
  void CaptureDesktop(gfx::Bitmap& into) override;
  void ApplyDesktopWallpaper() override;
  void SetTaskbarVisible(bool visible) override;
};

}  // namespace gs::win32

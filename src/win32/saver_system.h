#pragma once
// The screen-saver host services: what a screen saver asks of the system
// (the password, the running flag, the cursor, the Display Properties
// window), and the frames the main window takes for each mode.
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "win32/message_loop.h"
#include "win32/monitors.h"
#include "win32/window.h"

namespace gs::win32 {

class WinConfigPanel;

class WinSaverSystem : public platform::SaverSystem {
 public:
  WinSaverSystem(WinMainWindow& window, WinConfigPanel& settings, WinMessageLoop& loop)
      : window_(window), settings_(settings), loop_(loop) {}

  void HideWindowWithCaption(const std::string& caption) override;
  void SetScreenSaverRunning(bool running) override;
  void ShowCursor(bool show) override { ::ShowCursor(show ? TRUE : FALSE); }
  gfx::Point CursorPos() override;
  void PrepareFullScreen(bool maximize, bool borderless, bool on_top) override;
  void CoverMonitors(const std::vector<gfx::Rect>& areas) override { covers_.Cover(areas); }
  void HookWindowProc() override { window_.HookWindowProc(); }
  void UnhookWindowProc() override { window_.UnhookWindowProc(); }
  void EmbedPreview(platform::WindowHandle parent, bool size_to_screen) override;
  void ShowConfigDialog() override;
  void SetDisplayPropertiesEnabled(bool enabled, bool to_foreground) override;
  void MinimizeWindow() override { window_.SetMinimized(); }
  bool ChangePassword(platform::WindowHandle parent) override;
  platform::WindowHandle ForegroundWindow() override {
    return reinterpret_cast<platform::WindowHandle>(GetForegroundWindow());
  }
  platform::PasswordCheck VerifyScreenSavePassword(platform::WindowHandle owner) override;

 private:
  WinMainWindow& window_;
  WinConfigPanel& settings_;
  WinMessageLoop& loop_;
  MonitorCovers covers_;
};

}  // namespace gs::win32

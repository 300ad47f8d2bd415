#pragma once
// TSSWindow, the main window, with its image control and video panel. The
// host services change its frame and mode (full screen, preview, settings);
// it keeps the state that showing and laying out depend on.
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "win32/event_slot.h"
#include "win32/image_control.h"
#include "win32/message_loop.h"
#include "win32/video_panel.h"

namespace gs::win32 {

class WinMainWindow : public platform::MainWindow {
 public:
  // Makes the window, owned by `owner`, and its image control; the video
  // panel comes with CreateVideoPanel.
  WinMainWindow(HINSTANCE instance, HWND owner, WinMessageLoop& loop, EventSlot& events);
  ~WinMainWindow() override;
  WinMainWindow(const WinMainWindow&) = delete;
  WinMainWindow& operator=(const WinMainWindow&) = delete;

  // Children made later lie above those made before: the video panel is made
  // after the settings panel.
  void CreateVideoPanel();
  // Destroys the window without telling the core.
  void DestroyQuietly();

  HWND Hwnd() const { return hwnd_; }
  WinImageControl& Image() { return image_; }
  WinVideoPanel& Video() { return video_; }

  // The modes the host services put the window in.
  void SetOnTop(bool on_top) { on_top_ = on_top; }
  void SetPreview() { preview_ = true; }
  void SetMinimized() { minimized_ = true; }
  // From now on the window shows the settings panel `dialog` instead of
  // the picture.
  void EnterSettingsMode(HWND dialog) {
    settings_mode_ = true;
    settings_ = dialog;
  }
  void LayoutChildren();
  // Keeps the system from starting the screen saver over the running one.
  void HookWindowProc();
  void UnhookWindowProc();

  platform::WindowHandle Handle() override { return reinterpret_cast<platform::WindowHandle>(hwnd_); }
  int ClientWidth() override;
  int ClientHeight() override;
  int Width() override;
  int Height() override;
  void SetColor(gfx::ColorRef colour) override;
  void SetCaption(const std::string& caption) override;
  void Show() override;
  void Hide() override;
  void Destroy() override;
  void DrawImageText(int x, int y, const std::string& text) override;

  LRESULT Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  static LRESULT CALLBACK SaverWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // The window's frame round the settings panel, its corner at the
  // suggested rectangle's.
  void FitToSettings(const RECT& suggested);

  HINSTANCE instance_;
  WinMessageLoop& loop_;
  EventSlot& events_;
  HWND hwnd_ = nullptr;
  HBRUSH brush_ = nullptr;
  WinImageControl image_;
  WinVideoPanel video_;
  HWND settings_ = nullptr;
  WNDPROC old_proc_ = nullptr;
  bool settings_mode_ = false;
  bool destroying_ = false;
  bool on_top_ = false;
  bool minimized_ = false;
  bool preview_ = false;
};

}  // namespace gs::win32

#pragma once
// PanelDisplay, the video surface: a black child of the main window that the
// media player draws its video into.
#include <windows.h>

#include "platform/platform.h"

namespace gs::win32 {

class WinVideoPanel : public platform::VideoPanel {
 public:
  // The window class, once per process before the first Create.
  static void RegisterWindowClass(HINSTANCE instance);

  void Create(HINSTANCE instance, HWND parent);
  HWND Hwnd() const { return hwnd_; }
  platform::WindowHandle Handle() override { return reinterpret_cast<platform::WindowHandle>(hwnd_); }
  void SetEnabled(bool enabled) override { EnableWindow(hwnd_, enabled ? TRUE : FALSE); }
  void SetBounds(int left, int top, int width, int height) override;
  gfx::Rect ClientRect() override;
  void Show() override;
  void Hide() override { ShowWindow(hwnd_, SW_HIDE); }

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace gs::win32

#pragma once
// The image control: a child window presenting a gfx::Bitmap that has the
// window's size. The main window and the settings' effect demo each have one.
#include <windows.h>

#include "platform/platform.h"

namespace gs::win32 {

class WinImageControl : public platform::ImageControl {
 public:
  // The window class, once per process before the first Create.
  static void RegisterWindowClass(HINSTANCE instance);

  WinImageControl() = default;
  WinImageControl(const WinImageControl&) = delete;
  WinImageControl& operator=(const WinImageControl&) = delete;
  void Create(HWND parent, int x, int y, int width, int height, bool visible);
  HWND Hwnd() const { return hwnd_; }
  void Resize(int width, int height);
  // Moves the window and gives it its own size; the picture keeps its size
  // and is drawn scaled to the window's.
  void Place(int x, int y, int width, int height);

  gfx::Bitmap& Picture() override { return picture_; }
  int Width() const override { return picture_.Width(); }
  int Height() const override { return picture_.Height(); }
  void Invalidate(const gfx::Rect& changed) override;

  void Paint(HDC dc, const RECT& area) const;

 private:
  HWND hwnd_ = nullptr;
  gfx::Bitmap picture_;
  bool scaled_ = false;
};

}  // namespace gs::win32

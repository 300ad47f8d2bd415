// The shell requests over ShellExecuteEx, GDI and the system parameters.
#include "win32/shell.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/address.h"
#include "win32/dib_canvas.h"

namespace gs::win32 {

void WinShell::OpenDefault(const std::string& target, platform::WindowHandle owner) {
  // Only addresses are opened: a stored text naming a program or a file
  // must not start anything.
  const std::optional<std::string> address = platform::OpenableAddress(target);
  if (!address) return;
  // The show's exit address is opened just before the process ends; without
  // NOASYNC a DDE or background activation could be cut off with it.
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC;
  info.hwnd = reinterpret_cast<HWND>(owner);
  info.lpVerb = "open";
  info.lpFile = address->c_str();
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExA(&info);
}

void WinShell::CaptureDesktop(gfx::Bitmap& into) {
  const int sw = ScreenWidth();
  const int sh = ScreenHeight();
  if (sw <= 0 || sh <= 0 || into.Empty()) return;
  DibCanvas canvas(sw, sh);
  if (!canvas.Ok()) return;
  HWND desktop = GetDesktopWindow();
  HDC screen = GetWindowDC(desktop);
  BitBlt(canvas.Dc(), 0, 0, sw, sh, screen, 0, 0, SRCCOPY);
  ReleaseDC(desktop, screen);
  const gfx::Pixel* bits = canvas.Bits();
  const int w = std::min(sw, into.Width());
  const int h = std::min(sh, into.Height());
  for (int y = 0; y < h; ++y)
    std::memcpy(into.Row(y), bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(sw),
                static_cast<std::size_t>(w) * sizeof(gfx::Pixel));
}

void WinShell::ApplyDesktopWallpaper() {
  // The path is taken from the desktop values, which hold it in UTF-16.
  SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, nullptr, SPIF_SENDWININICHANGE);
}

void WinShell::SetTaskbarVisible(bool visible) {
  if (HWND tray = FindWindowA("Shell_TrayWnd", nullptr)) ShowWindow(tray, visible ? SW_SHOWNA : SW_HIDE);
}

}  // namespace gs::win32

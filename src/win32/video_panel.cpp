// The video panel's window; the system's default procedure is all it needs.
#include "win32/video_panel.h"

namespace gs::win32 {
namespace {

constexpr char kPanelClass[] = "GlimmersetPanel";

}  // namespace

void WinVideoPanel::RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // The default procedure erases with the class brush, so the black stock brush alone paints the
  // panel.
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = kPanelClass;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RegisterClassExA(&wc);
}

void WinVideoPanel::Create(HINSTANCE instance, HWND parent) {
  // Without WS_VISIBLE the panel stays hidden until Show, and its 100 by 100 size holds only until
  // SetBounds.
  hwnd_ = CreateWindowExA(0, kPanelClass, "Media player screen", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 100, 100,
                          parent, nullptr, instance, nullptr);
}

void WinVideoPanel::SetBounds(int left, int top, int width, int height) {
  SetWindowPos(hwnd_, HWND_TOP, left, top, width, height, SWP_NOACTIVATE);
}

gfx::Rect WinVideoPanel::ClientRect() {
  RECT r{};
  GetClientRect(hwnd_, &r);
  return {0, 0, r.right, r.bottom};
}

void WinVideoPanel::Show() {
  // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; the call raises the panel above
  // its siblings and shows it without taking the activation.
  SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

}  // namespace gs::win32

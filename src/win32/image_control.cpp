// The image control's window: it paints the changed rows of its bitmap.
#include "win32/image_control.h"

#include <algorithm>

#include "win32/dib_canvas.h"

namespace gs::win32 {
namespace {

constexpr char kImageClass[] = "GlimmersetImage";

// The pointer given to CreateWindowExA arrives in WM_NCCREATE and is kept in the window's user
// data. Until then GetWindowLongPtrA yields 0, so WM_PAINT tests the pointer before using it.
LRESULT CALLBACK ImageProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lparam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* image = reinterpret_cast<WinImageControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the picture covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint also validates the update region, so the pair runs even without a control;
      // otherwise WM_PAINT would come again and again.
      HDC dc = BeginPaint(hwnd, &ps);
      if (image) image->Paint(dc, ps.rcPaint);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProcA(hwnd, message, wparam, lparam);
  }
}

}  // namespace

void WinImageControl::RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpfnWndProc = ImageProc;
  wc.lpszClassName = kImageClass;
  RegisterClassExA(&wc);
}

void WinImageControl::Create(HWND parent, int x, int y, int width, int height, bool visible) {
  picture_.Resize(width, height);
  hwnd_ = CreateWindowExA(0, kImageClass, "", WS_CHILD | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0), x, y,
                          width, height, parent, nullptr, GetModuleHandleA(nullptr), this);
}

void WinImageControl::Resize(int width, int height) {
  if (width != picture_.Width() || height != picture_.Height()) picture_.Resize(width, height);
  scaled_ = false;
  SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinImageControl::Place(int x, int y, int width, int height) {
  // A 640x480 picture placed at 800x600 sets the flag; placed again at 640x480 it goes back to the
  // unscaled drawing.
  scaled_ = width != picture_.Width() || height != picture_.Height();
  SetWindowPos(hwnd_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void WinImageControl::Invalidate(const gfx::Rect& changed) {
  if (!hwnd_) return;
  // The rectangle is in picture coordinates, which don't match the client area while the picture
  // is stretched, so the whole window is repainted.
  if (scaled_) {
    InvalidateRect(hwnd_, nullptr, FALSE);
    return;
  }
  RECT r{changed.left, changed.top, changed.right, changed.bottom};
  InvalidateRect(hwnd_, &r, FALSE);
}

void WinImageControl::Paint(HDC dc, const RECT& area) const {
  const int w = picture_.Width();
  const int h = picture_.Height();
  if (scaled_) {
    if (w <= 0 || h <= 0) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    const BITMAPINFO whole = TopDownInfo(w, h);
    SetStretchBltMode(dc, HALFTONE);
    // GDI asks for the brush origin to be set again after choosing HALFTONE, or brushes may be
    // misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, w, h, picture_.Row(0), &whole, DIB_RGB_COLORS,
                  SRCCOPY);
    return;
  }
  // The area is cut to the picture. With 640x480 and an area from (600, 470) to (700, 500), 40
  // columns and 10 rows are drawn.
  const int top = std::max(0, static_cast<int>(area.top));
  const int bottom = std::min(h, static_cast<int>(area.bottom));
  const int left = std::max(0, static_cast<int>(area.left));
  const int right = std::min(w, static_cast<int>(area.right));
  if (top >= bottom || left >= right) return;
  // Only the band of rows that changed is handed to GDI.
  const int rows = bottom - top;
  // The header describes a bitmap only as high as the band, and Row(top) is its first row. The
  // source y is therefore 0, while the source x stays at left because rows keep their full width.
  const BITMAPINFO info = TopDownInfo(w, rows);
  StretchDIBits(dc, left, top, right - left, rows, left, 0, right - left, rows, picture_.Row(top), &info,
                DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace gs::win32

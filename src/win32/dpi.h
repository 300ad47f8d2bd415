#pragma once
// Pixels per inch of a window's monitor, and the per-monitor functions of
// newer systems. They are looked up in user32 at run time: the player also
// runs where they are missing, and then every window has the system's one
// DPI.
#include <windows.h>

#include <vector>

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_DPICHANGED_AFTERPARENT
#define WM_DPICHANGED_AFTERPARENT 0x02E3
#endif

namespace gs::win32 {

inline constexpr UINT kDesignDpi = 96;

namespace dpi_detail {

template <typename Fn>
Fn User32(const char* name) {
  HMODULE user32 = GetModuleHandleA("user32.dll");
  if (!user32) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

}  // namespace dpi_detail

// The system's DPI, as GDI reports it for the screen.
inline UINT SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

// The DPI `window` is drawn at: its monitor's for a per-monitor aware
// program, the system's otherwise.
inline UINT DpiOf(HWND window) {
  using Fn = UINT(WINAPI*)(HWND);
  static const Fn get_dpi_for_window = dpi_detail::User32<Fn>("GetDpiForWindow");
  if (get_dpi_for_window && window) {
    const UINT dpi = get_dpi_for_window(window);
    if (dpi > 0) return dpi;
  }
  return SystemDpi();
}

// A length laid out at 96 DPI, at `dpi`.
inline int Scaled(int design_pixels, UINT dpi) {
  return MulDiv(design_pixels, static_cast<int>(dpi), static_cast<int>(kDesignDpi));
}

// A system metric at `dpi`; GetSystemMetrics gives it at the system's DPI.
inline int MetricForDpi(int index, UINT dpi) {
  using Fn = int(WINAPI*)(int, UINT);
  static const Fn for_dpi = dpi_detail::User32<Fn>("GetSystemMetricsForDpi");
  if (for_dpi) return for_dpi(index, dpi);
  return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

// Leaves the scaling of `dialog` on a change of DPI to the program: the
// dialog manager of newer systems would otherwise scale the template's
// controls a second time, after the program has laid them out.
inline void KeepDialogScalingToProgram(HWND dialog) {
  using Fn = BOOL(WINAPI*)(HWND, int, int);
  static const Fn set_behaviour = dpi_detail::User32<Fn>("SetDialogDpiChangeBehavior");
  constexpr int kDisableAll = 1;  // DDC_DISABLE_ALL
  if (set_behaviour && dialog) set_behaviour(dialog, kDisableAll, kDisableAll);
}

// Gives a top-level window a client area of `width` x `height`, its corner
// at `left`, `top`. The frame is measured after a first move, which lets the
// system size it for the window's new DPI.
inline void PlaceWithClientSize(HWND window, int left, int top, int width, int height) {
  RECT outer{}, client{};
  for (int pass = 0; pass < 2; ++pass) {
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const int w = width + (outer.right - outer.left) - client.right;
    const int h = height + (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(window, nullptr, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// A font of `points` at `dpi`.
inline HFONT CreatePointFont(const char* face, int points, UINT dpi, int weight = FW_NORMAL, bool underline = false) {
  return CreateFontA(-MulDiv(points, static_cast<int>(dpi), 72), 0, 0, 0, weight, FALSE, underline ? TRUE : FALSE,
                     FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                     face);
}

// The rectangles of a window's controls in 96-DPI pixels, kept so that a
// change of DPI lays them out afresh from the design instead of scaling
// already rounded positions again.
struct DesignRect {
  HWND hwnd = nullptr;
  double left = 0, top = 0, width = 0, height = 0;
};

// `child`'s rectangle in its parent's client coordinates, at 96 DPI.
inline DesignRect DesignRectOf(HWND child, UINT dpi, int height_override = -1) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  const double f = static_cast<double>(kDesignDpi) / static_cast<double>(dpi);
  const int height = height_override >= 0 ? height_override : static_cast<int>(r.bottom - r.top);
  return {child, r.left * f, r.top * f, (r.right - r.left) * f, height * f};
}

// Puts a control where its design rectangle lies at `dpi`. Edges are
// rounded, not sizes, so that controls side by side stay side by side.
inline void PlaceAtDpi(const DesignRect& d, UINT dpi) {
  const double f = static_cast<double>(dpi) / static_cast<double>(kDesignDpi);
  auto round = [](double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); };
  const int left = round(d.left * f);
  const int top = round(d.top * f);
  const int right = round((d.left + d.width) * f);
  const int bottom = round((d.top + d.height) * f);
  SetWindowPos(d.hwnd, nullptr, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Lays every control out again at `dpi` and gives each the dialogs' Tahoma
// 8 pt made for it, which replaces `font`. Where no font can be made the
// old one stays.
inline void RelayoutAtDpi(const std::vector<DesignRect>& layout, UINT dpi, HFONT& font) {
  HFONT fresh = CreatePointFont("Tahoma", 8, dpi);
  for (const DesignRect& d : layout) {
    PlaceAtDpi(d, dpi);
    if (fresh) SendMessageA(d.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fresh), FALSE);
  }
  if (!fresh) return;
  if (font) DeleteObject(font);
  font = fresh;
}

}  // namespace gs::win32

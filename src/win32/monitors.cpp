// Monitors through EnumDisplayMonitors, covers as plain pop-up windows
// painted by their class's black brush.
#include "win32/monitors.h"

#include <algorithm>
#include <utility>

namespace gs::win32 {
namespace {

struct Found {
  bool primary;
  gfx::Rect rect;
};

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(monitor, &info)) {
    const RECT& r = info.rcMonitor;
    reinterpret_cast<std::vector<Found>*>(data)->push_back(
        {(info.dwFlags & MONITORINFOF_PRIMARY) != 0, {r.left, r.top, r.right, r.bottom}});
  }
  return TRUE;
}

LRESULT CALLBACK CoverProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // A cover stays until the show removes it: Alt+F4 on it closes nothing,
  // and the system may not start a screen saver over the running one.
  if (message == WM_CLOSE) return 0;
  if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_SCREENSAVE) return 0;
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

bool RegisterCoverClass() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = CoverProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kCoverClass;
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

}  // namespace

std::vector<gfx::Rect> EnumerateMonitors() {
  std::vector<Found> found;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&found));
  if (found.empty()) return {{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}};
  std::stable_partition(found.begin(), found.end(), [](const Found& f) { return f.primary; });
  std::vector<gfx::Rect> monitors;
  for (const Found& f : found) monitors.push_back(f.rect);
  return monitors;
}

void MonitorCovers::Cover(const std::vector<gfx::Rect>& areas) {
  for (HWND w : windows_) DestroyWindow(w);
  windows_.clear();
  if (areas.empty() || !RegisterCoverClass()) return;
  for (const gfx::Rect& a : areas) {
    HWND w = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kCoverClass, "", WS_POPUP, a.left, a.top, a.Width(),
                             a.Height(), nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!w) continue;
    // Shown without taking the activation from the show's window.
    ShowWindow(w, SW_SHOWNOACTIVATE);
    windows_.push_back(w);
  }
}

}  // namespace gs::win32

#pragma once
// What the Windows window tests share: whether windows can be made here, a
// picture file written by name, and a control found and notified as the
// user's change would notify it.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "imaging/bmp.h"

namespace gs::win32::testing {

// Under wine without a display no window can be made; the tests that need
// one skip then.
inline bool CanMakeWindows() {
  HWND probe = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!probe) return false;
  DestroyWindow(probe);
  return true;
}

// A `width` x `height` 24-bit BMP of one colour, written under a UTF-16 name.
inline void WriteBmp(const std::wstring& path, int width, int height, gfx::Pixel colour) {
  gfx::Bitmap b(width, height);
  b.Fill(colour);
  const std::vector<std::uint8_t> bytes = imaging::EncodeBmp24(b);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, bytes.size());
}

struct ControlSearch {
  int id;
  HWND found;
};

// A named stdcall function: on i686 a lambda converts only to the default
// calling convention, which EnumChildWindows does not take.
inline BOOL CALLBACK MatchControlId(HWND w, LPARAM lp) {
  auto* search = reinterpret_cast<ControlSearch*>(lp);
  if (GetDlgCtrlID(w) != search->id) return TRUE;
  search->found = w;
  return FALSE;
}

// The descendant of `parent` with the control id `id`, or null.
inline HWND ControlById(HWND parent, int id) {
  ControlSearch search{id, nullptr};
  EnumChildWindows(parent, MatchControlId, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// What a control tells its parent when the user has changed it.
inline void Notify(HWND control, WORD code) {
  SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
               reinterpret_cast<LPARAM>(control));
}

// The common controls the windows under test are made of.
inline void OpenCommonControls() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS |
                                                     ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
}

// A new folder in the temporary folder, named `prefix`, the process and a
// count, so that tests side by side never share one.
inline std::wstring NewTempFolder(const std::wstring& prefix) {
  static int serial = 0;
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring dir =
      std::wstring(temp) + prefix + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

// A window's descendants where they are: for the layout tests at each DPI.
struct Placed {
  HWND hwnd;
  std::string cls;
  RECT rect;    // in the parent's client coordinates
  RECT parent;  // the parent's client area
  bool visible;
};

inline BOOL CALLBACK CollectPlaced(HWND w, LPARAM lp) {
  auto* out = reinterpret_cast<std::vector<Placed>*>(lp);
  char cls[64] = {};
  GetClassNameA(w, cls, sizeof cls);
  RECT r{};
  GetWindowRect(w, &r);
  MapWindowPoints(nullptr, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
  RECT parent{};
  GetClientRect(GetParent(w), &parent);
  out->push_back({w, cls, r, parent, IsWindowVisible(w) != FALSE});
  return TRUE;
}

inline std::vector<Placed> Descendants(HWND top) {
  std::vector<Placed> all;
  EnumChildWindows(top, CollectPlaced, reinterpret_cast<LPARAM>(&all));
  return all;
}

}  // namespace gs::win32::testing

#pragma once
// What the Windows window tests share: whether windows can be made here, a
// picture file written by name, and a control found and notified as the
// user's change would notify it.
#include <windows.h>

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

}  // namespace gs::win32::testing

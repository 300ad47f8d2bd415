// The host services over the system parameters, the window styles and the
// password libraries of the system folder.
#include "win32/saver_system.h"

#include "win32/config_dialog.h"

namespace gs::win32 {
namespace {

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

// A file of the system folder by its full path: a library of the same name
// elsewhere on the search path must not be loaded instead. Wide, as every
// path of the system may hold characters outside the ANSI code page.
std::wstring SystemFile(const wchar_t* name) {
  wchar_t folder[MAX_PATH + 1] = {};
  const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  if (n == 0 || n > MAX_PATH) return {};
  std::wstring path(folder, n);
  if (path.back() != L'\\') path += L'\\';
  return path + name;
}

}  // namespace

void WinSaverSystem::HideWindowWithCaption(const std::string& caption) {
  if (HWND w = FindWindowA(nullptr, caption.c_str())) ShowWindow(w, SW_HIDE);
}

void WinSaverSystem::SetScreenSaverRunning(bool running) {
  UINT previous = 0;
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &previous, 0);
}

gfx::Point WinSaverSystem::CursorPos() {
  POINT p{};
  GetCursorPos(&p);
  return {p.x, p.y};
}

void WinSaverSystem::PrepareFullScreen(bool maximize, bool borderless, bool on_top) {
  HWND hwnd = window_.Hwnd();
  if (borderless) {
    LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
    style &= ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW | WS_BORDER | WS_DLGFRAME);
    style |= WS_POPUP;
    SetWindowLongPtrA(hwnd, GWL_STYLE, style);
    LONG_PTR ex = GetWindowLongPtrA(hwnd, GWL_EXSTYLE);
    ex &= ~static_cast<LONG_PTR>(WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME);
    SetWindowLongPtrA(hwnd, GWL_EXSTYLE, ex);
  }
  if (maximize) {
    SetWindowPos(hwnd, nullptr, 0, 0, ScreenWidth(), ScreenHeight(),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  } else {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  window_.SetOnTop(on_top);
  if (on_top) SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  window_.LayoutChildren();
}

void WinSaverSystem::EmbedPreview(platform::WindowHandle parent_handle, bool size_to_screen) {
  HWND parent = reinterpret_cast<HWND>(parent_handle);
  if (!IsWindow(parent)) return;
  HWND hwnd = window_.Hwnd();
  // The host's own style, less what only a top-level window may carry: a
  // child with a caption or the popup style would not fit the monitor.
  LONG_PTR style = GetWindowLongPtrA(parent, GWL_STYLE);
  style &= ~static_cast<LONG_PTR>(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX |
                                  WS_MAXIMIZEBOX | WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  style |= WS_CHILD | WS_DISABLED | WS_CLIPCHILDREN;
  SetWindowLongPtrA(hwnd, GWL_STYLE, style);
  SetWindowLongPtrA(hwnd, GWL_EXSTYLE, GetWindowLongPtrA(parent, GWL_EXSTYLE));
  SetParent(hwnd, parent);
  window_.SetPreview();
  if (size_to_screen)
    SetWindowPos(hwnd, nullptr, 0, 0, ScreenWidth(), ScreenHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
  // The host's whole client area, in its monitor's pixels: 152 x 112 in the
  // classic Display Properties monitor, more where the settings dialog is
  // scaled for a high-DPI screen.
  RECT host{};
  GetClientRect(parent, &host);
  SetWindowPos(hwnd, nullptr, 0, 0, host.right, host.bottom, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  window_.LayoutChildren();
}

void WinSaverSystem::ShowConfigDialog() {
  HWND hwnd = window_.Hwnd();
  HWND dialog = settings_.Hwnd();
  window_.EnterSettingsMode(dialog);
  loop_.SetKeyboardDialog(dialog);
  ShowWindow(window_.Image().Hwnd(), SW_HIDE);
  window_.Video().Hide();
  const SIZE size = settings_.PixelSize();
  SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME | WS_CLIPCHILDREN;
  const DWORD ex = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  SetWindowLongPtrA(hwnd, GWL_STYLE, style);
  SetWindowLongPtrA(hwnd, GWL_EXSTYLE, ex);
  RECT r{0, 0, size.cx, size.cy};
  AdjustWindowRectEx(&r, style, FALSE, ex);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  SetWindowPos(hwnd, nullptr, (ScreenWidth() - w) / 2, (ScreenHeight() - h) / 2, w, h,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void WinSaverSystem::SetDisplayPropertiesEnabled(bool enabled, bool to_foreground) {
  HWND w = FindWindowA(nullptr, "Display Properties");
  if (!w) return;
  EnableWindow(w, enabled ? TRUE : FALSE);
  if (to_foreground) SetForegroundWindow(w);
}

bool WinSaverSystem::ChangePassword(platform::WindowHandle parent) {
  const std::wstring path = SystemFile(L"MPR.DLL");
  if (path.empty()) return false;
  HMODULE library = LoadLibraryW(path.c_str());
  if (!library) return false;
  using ChangeFn = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, DWORD);
  auto change = reinterpret_cast<ChangeFn>(reinterpret_cast<void*>(GetProcAddress(library, "PwdChangePasswordA")));
  const bool found = change != nullptr;
  if (change) change("SCRSAVE", reinterpret_cast<HWND>(parent), 0, 0);
  FreeLibrary(library);
  return found;
}

platform::PasswordCheck WinSaverSystem::VerifyScreenSavePassword(platform::WindowHandle owner) {
  const std::wstring path = SystemFile(L"PASSWORD.CPL");
  if (path.empty()) return platform::PasswordCheck::Unavailable;
  HMODULE library = LoadLibraryW(path.c_str());
  if (!library) return platform::PasswordCheck::Unavailable;
  using VerifyFn = BOOL(WINAPI*)(HWND);
  auto verify = reinterpret_cast<VerifyFn>(reinterpret_cast<void*>(GetProcAddress(library, "VerifyScreenSavePwd")));
  platform::PasswordCheck result = platform::PasswordCheck::Unavailable;
  if (verify) {
    result = verify(reinterpret_cast<HWND>(owner)) ? platform::PasswordCheck::Accepted
                                                   : platform::PasswordCheck::Refused;
  }
  FreeLibrary(library);
  return result;
}

}  // namespace gs::win32

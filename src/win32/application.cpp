// The hidden application window and the application-wide requests.
#include "win32/application.h"

namespace gs::win32 {
namespace {

constexpr char kAppClass[] = "GlimmersetApplication";

LRESULT CALLBACK AppProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

// The window is created without WS_VISIBLE and with no size, at the middle of the screen. title_
// already holds its default when the constructor body runs, so it can serve as the first caption.
WinApplication::WinApplication(HINSTANCE instance, WinMessageLoop& loop) : loop_(loop) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpfnWndProc = AppProc;
  wc.lpszClassName = kAppClass;
  RegisterClassExA(&wc);
  hwnd_ = CreateWindowExA(0, kAppClass, title_.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                          GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                          nullptr, instance, nullptr);
}

WinApplication::~WinApplication() { DestroyHidden(); }

// Can be called ahead of the destructor: the handle is cleared, so a second call does nothing.
void WinApplication::DestroyHidden() {
  if (hwnd_ && IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

void WinApplication::SetTitle(const std::string& title) {
  title_ = title;
  SetWindowTextA(hwnd_, title.c_str());
}

// Replaces the whole extended style; bits missing from ex_style are lost.
void WinApplication::SetHiddenWindowExStyle(std::uint32_t ex_style) {
  SetWindowLongPtrA(hwnd_, GWL_EXSTYLE, static_cast<LONG_PTR>(ex_style));
}

void WinApplication::MessageBox(const std::string& text, const std::string& caption, platform::MessageIcon icon) {
  // Any icon other than Stop shows as information. With no owner window given, MB_TASKMODAL is
  // what disables this thread's other top-level windows while the box is up.
  const UINT kind = icon == platform::MessageIcon::Stop ? MB_ICONSTOP : MB_ICONINFORMATION;
  ::MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | kind | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
}

}  // namespace gs::win32

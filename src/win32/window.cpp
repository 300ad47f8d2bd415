// The main window's procedure, frame and showing, and text drawn onto its
// picture.
#include "win32/window.h"

#include "win32/dib_canvas.h"
#include "win32/dpi.h"

namespace gs::win32 {
namespace {

constexpr char kMainClass[] = "TSSWindow";
constexpr int kDesignWidth = 587;
constexpr int kDesignHeight = 443;

LRESULT CALLBACK MainProcThunk(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // WM_NCCREATE brings the `this` given to CreateWindowExA. It is stored here because messages
  // sent during creation already need the object, while its hwnd_ is still null.
  if (message == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lparam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<WinMainWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // A few messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE, when no object is stored
  // yet.
  if (!self) return DefWindowProcA(hwnd, message, wparam, lparam);
  return self->Proc(hwnd, message, wparam, lparam);
}

}  // namespace

WinMainWindow::WinMainWindow(HINSTANCE instance, HWND owner, WinMessageLoop& loop, EventSlot& events)
    : instance_(instance), loop_(loop), events_(events) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpfnWndProc = MainProcThunk;
  wc.lpszClassName = kMainClass;
  wc.style = CS_DBLCLKS;
  RegisterClassExA(&wc);
  WinImageControl::RegisterWindowClass(instance);
  WinVideoPanel::RegisterWindowClass(instance);

  // The class has no background brush, so WM_ERASEBKGND depends on this one; it is made before the
  // window that paints with it.
  brush_ = CreateSolidBrush(RGB(0, 0, 0));
  hwnd_ = CreateWindowExA(WS_EX_CONTROLPARENT, kMainClass, "Screen Saver", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                          CW_USEDEFAULT, CW_USEDEFAULT, kDesignWidth, kDesignHeight, owner, nullptr, instance,
                          this);
  RECT client{};
  GetClientRect(hwnd_, &client);
  image_.Create(hwnd_, 0, 0, client.right, client.bottom, true);
}

WinMainWindow::~WinMainWindow() {
  DestroyQuietly();
  if (brush_) DeleteObject(brush_);
}

void WinMainWindow::CreateVideoPanel() { video_.Create(instance_, hwnd_); }

void WinMainWindow::DestroyQuietly() {
  // DestroyWindow sends WM_DESTROY before it returns. The flag must be up by then, or the handler
  // would report a close to the core and quit the loop.
  destroying_ = true;
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

void WinMainWindow::FitToSettings(const RECT& suggested) {
  // The first move brings the window to the suggested place; the second sizes it so that the
  // panel's outer size becomes the client size. A panel spanning 200 to 700 across asks for a
  // client width of 500.
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT panel{};
  GetWindowRect(settings_, &panel);
  PlaceWithClientSize(hwnd_, suggested.left, suggested.top, panel.right - panel.left, panel.bottom - panel.top);
}

void WinMainWindow::LayoutChildren() {
  // In settings mode the panel takes the picture's place, so the image keeps its old size.
  if (settings_mode_) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  image_.Resize(client.right, client.bottom);
}

LRESULT WinMainWindow::Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, brush_);
      return 1;
    }
    case WM_SIZE:
      LayoutChildren();
      return 0;
    case WM_TIMER:
      loop_.OnTimer(wparam);
      return 0;
    case WM_DPICHANGED:
      // The settings move to a monitor of another DPI: the panel lays itself
      // out for it and the window fits round it where the system suggests.
      // The show and the preview keep their size in the monitor's pixels.
      if (settings_mode_ && settings_) {
        // The panel must lay itself out first, since FitToSettings measures it afterwards.
        SendMessageA(settings_, WM_DPICHANGED, wparam, lparam);
        FitToSettings(*reinterpret_cast<const RECT*>(lparam));
      }
      return 0;
    case WM_CLOSE:
      // With a core attached, closing is only a request and the window stays. Without one it is
      // destroyed here, and WM_DESTROY then ends the loop.
      if (platform::PlatformEvents* events = events_.Get()) events->OnCloseRequested();
      else DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // Destroyed from outside (the preview's host window went away): the
      // show closes as if asked to.
      if (!destroying_) {
        // Set before the core is told, so that a Destroy called from OnCloseRequested returns at
        // once.
        destroying_ = true;
        if (platform::PlatformEvents* events = events_.Get()) events->OnCloseRequested();
        loop_.Quit();
      }
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wparam, lparam);
  }
}

LRESULT CALLBACK WinMainWindow::SaverWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The pointer is the one MainProcThunk stored. The mask below drops the low four bits, which the
  // system uses itself: 0xF142 becomes 0xF140, SC_SCREENSAVE.
  auto* self = reinterpret_cast<WinMainWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // Windows must not start the screen saver again over the running one.
  if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_SCREENSAVE) return 0;
  if (!self || !self->old_proc_) return DefWindowProcA(hwnd, message, wparam, lparam);
  return CallWindowProcA(self->old_proc_, hwnd, message, wparam, lparam);
}

void WinMainWindow::HookWindowProc() {
  // A second hook would save SaverWindowProc as its own predecessor, and it would then call itself
  // without end.
  if (!hwnd_ || old_proc_) return;
  old_proc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WinMainWindow::SaverWindowProc)));
}

void WinMainWindow::UnhookWindowProc() {
  if (!old_proc_) return;
  if (IsWindow(hwnd_)) SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_proc_));
  old_proc_ = nullptr;
}

int WinMainWindow::ClientWidth() {
  RECT r{};
  GetClientRect(hwnd_, &r);
  return r.right;
}

int WinMainWindow::ClientHeight() {
  RECT r{};
  GetClientRect(hwnd_, &r);
  return r.bottom;
}

int WinMainWindow::Width() {
  // Window rectangles are in screen coordinates and include the frame, so the width is a
  // difference: 300 to 887 gives 587.
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return r.right - r.left;
}

int WinMainWindow::Height() {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return r.bottom - r.top;
}

void WinMainWindow::SetColor(gfx::ColorRef colour) {
  if (brush_) DeleteObject(brush_);
  brush_ = CreateSolidBrush(static_cast<COLORREF>(colour));
  // TRUE asks for the background to be erased, which fills it with the new brush in WM_ERASEBKGND.
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void WinMainWindow::SetCaption(const std::string& caption) { SetWindowTextA(hwnd_, caption.c_str()); }

void WinMainWindow::Show() {
  if (!IsWindow(hwnd_)) return;
  // Preview wins over minimized, and neither takes the activation from the window the user is
  // working in.
  if (preview_) {
    ShowWindow(hwnd_, SW_SHOWNA);
  } else if (minimized_) {
    ShowWindow(hwnd_, SW_SHOWMINNOACTIVE);
  } else {
    // Topmost once more: showing an owned window may re-sort it under its
    // owner.
    ShowWindow(hwnd_, SW_SHOW);
    if (on_top_) SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(hwnd_);
    SetActiveWindow(hwnd_);
    if (settings_mode_) SetFocus(GetDlgItem(settings_, IDOK));
  }
  // Paints at once instead of waiting until the message queue is empty.
  UpdateWindow(hwnd_);
}

void WinMainWindow::Hide() {
  if (IsWindow(hwnd_)) ShowWindow(hwnd_, SW_HIDE);
}

void WinMainWindow::Destroy() {
  // Also returns when WM_DESTROY or DestroyQuietly has already begun the end. As the flag is set
  // before DestroyWindow, this path neither reports a close nor quits the loop.
  if (destroying_) return;
  destroying_ = true;
  loop_.StopTimers();
  if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

void WinMainWindow::DrawImageText(int x, int y, const std::string& text) {
  gfx::Bitmap& picture = image_.Picture();
  if (picture.Empty()) return;
  // GDI can draw only into a device context, so the picture is copied to a canvas of its size,
  // written on and copied back. The text becomes part of the picture.
  DibCanvas canvas(picture.Width(), picture.Height());
  if (!canvas.Ok()) return;
  canvas.CopyFrom(picture);
  HGDIOBJ old = SelectObject(canvas.Dc(), GetStockObject(DEFAULT_GUI_FONT));
  SetTextColor(canvas.Dc(), RGB(0, 0, 0));
  SetBkColor(canvas.Dc(), RGB(255, 255, 255));
  SetBkMode(canvas.Dc(), OPAQUE);
  TextOutA(canvas.Dc(), x, y, text.c_str(), static_cast<int>(text.size()));
  // The canvas gets its former font back before it is destroyed; the stock font needs no deletion.
  SelectObject(canvas.Dc(), old);
  canvas.CopyTo(picture);
  image_.Invalidate(picture.Bounds());
  UpdateWindow(image_.Hwnd());
}

}  // namespace gs::win32

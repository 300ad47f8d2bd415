#include "win32/win_platform.h"

#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "win32/config_dialog.h"

namespace gs::win32 {
namespace {

constexpr char kAppClass[] = "GlimmersetApplication";
constexpr char kMainClass[] = "TSSWindow";
constexpr char kImageClass[] = "GlimmersetImage";
constexpr char kPanelClass[] = "GlimmersetPanel";
constexpr int kDesignWidth = 587;
constexpr int kDesignHeight = 443;
constexpr int kPreviewWidth = 152;
constexpr int kPreviewHeight = 112;

BITMAPINFO TopDownInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// A 32-bit top-down DIB section with a memory context selected into it.
class DibCanvas {
 public:
  DibCanvas(int width, int height) : width_(width), height_(height) {
    const BITMAPINFO info = TopDownInfo(width, height);
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (bitmap_) old_ = SelectObject(dc_, bitmap_);
  }
  ~DibCanvas() {
    if (old_) SelectObject(dc_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
  }
  DibCanvas(const DibCanvas&) = delete;
  DibCanvas& operator=(const DibCanvas&) = delete;
  bool Ok() const { return bits_ != nullptr; }
  HDC Dc() const { return dc_; }
  gfx::Pixel* Bits() const { return static_cast<gfx::Pixel*>(bits_); }
  void CopyFrom(const gfx::Bitmap& b) {
    GdiFlush();
    std::memcpy(bits_, b.Data(), Bytes());
  }
  void CopyTo(gfx::Bitmap& b) const {
    GdiFlush();
    std::memcpy(b.Data(), bits_, Bytes());
  }

 private:
  std::size_t Bytes() const {
    return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * sizeof(gfx::Pixel);
  }
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

LRESULT CALLBACK AppProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK MainProcThunk(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lparam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<WinPlatform*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcA(hwnd, message, wparam, lparam);
  return self->MainProc(hwnd, message, wparam, lparam);
}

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
      HDC dc = BeginPaint(hwnd, &ps);
      if (image) image->Paint(dc, ps.rcPaint);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProcA(hwnd, message, wparam, lparam);
  }
}

// Splits a command line as Windows programs do: blanks separate arguments,
// double quotes group, a backslash before a quote makes it literal.
std::vector<std::string> SplitCommandLine(const char* line) {
  std::vector<std::string> args;
  const char* p = line;
  bool first = true;
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string arg;
    bool quoted = false;
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
      if (first) {
        // The program name knows no escapes.
        if (*p == '"') quoted = !quoted;
        else arg += *p;
        ++p;
        continue;
      }
      if (*p == '\\') {
        std::size_t n = 0;
        while (p[n] == '\\') ++n;
        if (p[n] == '"') {
          arg.append(n / 2, '\\');
          p += n;
          if (n % 2 == 1) {
            arg += '"';
            ++p;
          }
        } else {
          arg.append(n, '\\');
          p += n;
        }
        continue;
      }
      if (*p == '"') {
        quoted = !quoted;
        ++p;
        continue;
      }
      arg += *p++;
    }
    if (!first) args.push_back(arg);
    first = false;
  }
  return args;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string SystemFile(const char* name) {
  char folder[MAX_PATH + 1] = {};
  const UINT n = GetSystemDirectoryA(folder, MAX_PATH);
  if (n == 0 || n > MAX_PATH) return {};
  std::string path(folder, n);
  if (path.back() != '\\') path += '\\';
  return path + name;
}

}  // namespace

// ------------------------------------------------------------ image control

void WinImageControl::Create(HWND parent, int x, int y, int width, int height, bool visible) {
  picture_.Resize(width, height);
  hwnd_ = CreateWindowExA(0, kImageClass, "", WS_CHILD | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0), x, y,
                          width, height, parent, nullptr, GetModuleHandleA(nullptr), this);
}

void WinImageControl::Resize(int width, int height) {
  if (width != picture_.Width() || height != picture_.Height()) picture_.Resize(width, height);
  SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinImageControl::Invalidate(const gfx::Rect& changed) {
  if (!hwnd_) return;
  RECT r{changed.left, changed.top, changed.right, changed.bottom};
  InvalidateRect(hwnd_, &r, FALSE);
}

void WinImageControl::Paint(HDC dc, const RECT& area) const {
  const int w = picture_.Width();
  const int h = picture_.Height();
  const int top = std::max(0, static_cast<int>(area.top));
  const int bottom = std::min(h, static_cast<int>(area.bottom));
  const int left = std::max(0, static_cast<int>(area.left));
  const int right = std::min(w, static_cast<int>(area.right));
  if (top >= bottom || left >= right) return;
  // Only the band of rows that changed is handed to GDI.
  const int rows = bottom - top;
  const BITMAPINFO info = TopDownInfo(w, rows);
  StretchDIBits(dc, left, top, right - left, rows, left, 0, right - left, rows, picture_.Row(top), &info,
                DIB_RGB_COLORS, SRCCOPY);
}

// ------------------------------------------------------------ timers

void WinTimer::Apply() {
  if (!owner_) return;
  if (enabled_ && interval_ > 0) {
    SetTimer(owner_, id_, static_cast<UINT>(interval_), nullptr);
  } else {
    KillTimer(owner_, id_);
  }
}

void WinTimer::SetInterval(int milliseconds) {
  interval_ = milliseconds;
  Apply();
}

void WinTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Apply();
}

// ------------------------------------------------------------ video panel

void WinVideoPanel::Create(HINSTANCE instance, HWND parent) {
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
  SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// ------------------------------------------------------------ platform

WinPlatform::WinPlatform(HINSTANCE instance) : instance_(instance), files_(platform::MakeFileSystem()) {
  RegisterClasses();
  main_brush_ = CreateSolidBrush(RGB(0, 0, 0));
  app_ = CreateWindowExA(0, kAppClass, title_.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                         GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                         nullptr, instance, nullptr);
  main_ = CreateWindowExA(WS_EX_CONTROLPARENT, kMainClass, "Screen Saver",
                          WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, kDesignWidth,
                          kDesignHeight, app_, nullptr, instance, this);
  RECT client{};
  GetClientRect(main_, &client);
  image_.Create(main_, 0, 0, client.right, client.bottom, true);
  config_ = std::make_unique<WinConfigPanel>(*this);
  config_->Create(main_);
  video_.Create(instance, main_);
  slide_timer_.Attach(main_);
  demo_timer_.Attach(main_);
  media_.Create(instance);
  about_ = std::make_unique<WinAboutBox>(*this);
  about_->Create(main_);
}

WinPlatform::~WinPlatform() {
  events_ = nullptr;
  about_.reset();
  config_.reset();
  destroying_ = true;
  if (main_ && IsWindow(main_)) DestroyWindow(main_);
  if (app_ && IsWindow(app_)) DestroyWindow(app_);
  if (main_brush_) DeleteObject(main_brush_);
}

platform::ConfigPanel& WinPlatform::Panel() { return *config_; }
platform::AboutBox& WinPlatform::About() { return *about_; }

void WinPlatform::RegisterClasses() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = instance_;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);

  wc.lpfnWndProc = AppProc;
  wc.lpszClassName = kAppClass;
  RegisterClassExA(&wc);

  wc.lpfnWndProc = MainProcThunk;
  wc.lpszClassName = kMainClass;
  wc.style = CS_DBLCLKS;
  RegisterClassExA(&wc);

  wc.lpfnWndProc = ImageProc;
  wc.lpszClassName = kImageClass;
  wc.style = 0;
  RegisterClassExA(&wc);

  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = kPanelClass;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RegisterClassExA(&wc);
}

void WinPlatform::LayoutChildren() {
  if (config_mode_) return;
  RECT client{};
  GetClientRect(main_, &client);
  image_.Resize(client.right, client.bottom);
}

LRESULT WinPlatform::MainProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, main_brush_);
      return 1;
    }
    case WM_SIZE:
      LayoutChildren();
      return 0;
    case WM_TIMER:
      if (events_) {
        if (wparam == slide_timer_.Id()) events_->OnSlideTimer();
        else if (wparam == demo_timer_.Id()) events_->OnDemoTimer();
      }
      return 0;
    case WM_CLOSE:
      if (events_) events_->OnCloseRequested();
      else DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // Destroyed from outside (the preview's host window went away): the
      // show closes as if asked to.
      if (!destroying_) {
        destroying_ = true;
        if (events_) events_->OnCloseRequested();
        Terminate();
      }
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wparam, lparam);
  }
}

LRESULT CALLBACK WinPlatform::SaverWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<WinPlatform*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // Windows must not start the screen saver again over the running one.
  if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_SCREENSAVE) return 0;
  if (!self || !self->old_proc_) return DefWindowProcA(hwnd, message, wparam, lparam);
  return CallWindowProcA(self->old_proc_, hwnd, message, wparam, lparam);
}

void WinPlatform::HookWindowProc() {
  if (!main_ || old_proc_) return;
  old_proc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(main_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WinPlatform::SaverWindowProc)));
}

void WinPlatform::UnhookWindowProc() {
  if (!old_proc_) return;
  if (IsWindow(main_)) SetWindowLongPtrA(main_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_proc_));
  old_proc_ = nullptr;
}

void WinPlatform::HandleMessage(MSG& message) {
  if (input_watch_ && events_) {
    events_->OnInputMessage({message.message, static_cast<std::uintptr_t>(message.wParam),
                             static_cast<std::intptr_t>(message.lParam)});
  }
  if (config_mode_ && config_ && config_->Hwnd() && IsWindow(config_->Hwnd()) &&
      IsDialogMessageA(config_->Hwnd(), &message))
    return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

void WinPlatform::Run() {
  while (!terminated_) {
    MSG message;
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got <= 0) break;
    HandleMessage(message);
  }
}

void WinPlatform::RunModal(HWND dialog, const bool& done) {
  while (!done && !terminated_) {
    MSG message;
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got <= 0) {
      terminated_ = true;
      break;
    }
    if (IsDialogMessageA(dialog, &message)) continue;
    HandleMessage(message);
  }
}

void WinPlatform::ProcessMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      terminated_ = true;
      break;
    }
    HandleMessage(message);
  }
}

std::uint64_t WinPlatform::ClockSeed() {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  return static_cast<std::uint64_t>(counter.QuadPart) ^ (static_cast<std::uint64_t>(GetTickCount64()) << 20);
}

// ------------------------------------------------------------ command line

std::vector<std::string> WinPlatform::Arguments() { return SplitCommandLine(GetCommandLineA()); }

std::string WinPlatform::ExecutablePath() {
  std::vector<char> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

// ------------------------------------------------------------ application

void WinPlatform::SetTitle(const std::string& title) {
  title_ = title;
  SetWindowTextA(app_, title.c_str());
}

void WinPlatform::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  // Wakes the message loop also when the request came from a message sent
  // to us while it was waiting.
  PostQuitMessage(0);
}

void WinPlatform::SetHiddenWindowExStyle(std::uint32_t ex_style) {
  SetWindowLongPtrA(app_, GWL_EXSTYLE, static_cast<LONG_PTR>(ex_style));
}

void WinPlatform::MessageBox(const std::string& text, const std::string& caption, platform::MessageIcon icon) {
  const UINT kind = icon == platform::MessageIcon::Stop ? MB_ICONSTOP : MB_ICONINFORMATION;
  ::MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | kind | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
}

// ------------------------------------------------------------ main window

int WinPlatform::ClientWidth() {
  RECT r{};
  GetClientRect(main_, &r);
  return r.right;
}

int WinPlatform::ClientHeight() {
  RECT r{};
  GetClientRect(main_, &r);
  return r.bottom;
}

int WinPlatform::Width() {
  RECT r{};
  GetWindowRect(main_, &r);
  return r.right - r.left;
}

int WinPlatform::Height() {
  RECT r{};
  GetWindowRect(main_, &r);
  return r.bottom - r.top;
}

void WinPlatform::SetColor(gfx::ColorRef colour) {
  if (main_brush_) DeleteObject(main_brush_);
  main_brush_ = CreateSolidBrush(static_cast<COLORREF>(colour));
  InvalidateRect(main_, nullptr, TRUE);
}

void WinPlatform::SetCaption(const std::string& caption) { SetWindowTextA(main_, caption.c_str()); }

void WinPlatform::Show() {
  if (!IsWindow(main_)) return;
  if (preview_) {
    ShowWindow(main_, SW_SHOWNA);
  } else if (minimized_) {
    ShowWindow(main_, SW_SHOWMINNOACTIVE);
  } else {
    // Topmost once more: showing an owned window may re-sort it under its
    // owner.
    ShowWindow(main_, SW_SHOW);
    if (on_top_) SetWindowPos(main_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(main_);
    SetActiveWindow(main_);
    if (config_mode_) SetFocus(GetDlgItem(config_->Hwnd(), IDOK));
  }
  UpdateWindow(main_);
}

void WinPlatform::Hide() {
  if (IsWindow(main_)) ShowWindow(main_, SW_HIDE);
}

void WinPlatform::Destroy() {
  if (destroying_) return;
  destroying_ = true;
  slide_timer_.SetEnabled(false);
  demo_timer_.SetEnabled(false);
  if (IsWindow(main_)) DestroyWindow(main_);
}

void WinPlatform::DrawImageText(int x, int y, const std::string& text) {
  gfx::Bitmap& picture = image_.Picture();
  if (picture.Empty()) return;
  DibCanvas canvas(picture.Width(), picture.Height());
  if (!canvas.Ok()) return;
  canvas.CopyFrom(picture);
  HGDIOBJ old = SelectObject(canvas.Dc(), GetStockObject(DEFAULT_GUI_FONT));
  SetTextColor(canvas.Dc(), RGB(0, 0, 0));
  SetBkColor(canvas.Dc(), RGB(255, 255, 255));
  SetBkMode(canvas.Dc(), OPAQUE);
  TextOutA(canvas.Dc(), x, y, text.c_str(), static_cast<int>(text.size()));
  SelectObject(canvas.Dc(), old);
  canvas.CopyTo(picture);
  image_.Invalidate(picture.Bounds());
  UpdateWindow(image_.Hwnd());
}

// ------------------------------------------------------------ shell

void WinPlatform::OpenDefault(const std::string& target, platform::WindowHandle owner) {
  // Only addresses are opened: a stored text naming a program or a file
  // must not start anything.
  const std::string lower = Lower(target);
  const bool address = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 ||
                       lower.rfind("ftp://", 0) == 0 || lower.rfind("mailto:", 0) == 0;
  if (!address) return;
  // The show's exit address is opened just before the process ends; without
  // NOASYNC a DDE or background activation could be cut off with it.
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC;
  info.hwnd = reinterpret_cast<HWND>(owner);
  info.lpVerb = "open";
  info.lpFile = target.c_str();
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExA(&info);
}

void WinPlatform::CaptureDesktop(gfx::Bitmap& into) {
  const int sw = ScreenWidth();
  const int sh = ScreenHeight();
  if (sw <= 0 || sh <= 0 || into.Empty()) return;
  DibCanvas canvas(sw, sh);
  if (!canvas.Ok()) return;
  HWND desktop = GetDesktopWindow();
  HDC screen = GetWindowDC(desktop);
  BitBlt(canvas.Dc(), 0, 0, sw, sh, screen, 0, 0, SRCCOPY);
  ReleaseDC(desktop, screen);
  GdiFlush();
  const int w = std::min(sw, into.Width());
  const int h = std::min(sh, into.Height());
  for (int y = 0; y < h; ++y)
    std::memcpy(into.Row(y), canvas.Bits() + static_cast<std::size_t>(y) * static_cast<std::size_t>(sw),
                static_cast<std::size_t>(w) * sizeof(gfx::Pixel));
}

void WinPlatform::ApplyDesktopWallpaper() {
  SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, nullptr, SPIF_SENDWININICHANGE);
}


void WinPlatform::SetTaskbarVisible(bool visible) {
  if (HWND tray = FindWindowA("Shell_TrayWnd", nullptr)) ShowWindow(tray, visible ? SW_SHOWNA : SW_HIDE);
}

// ------------------------------------------------------------ host services

void WinPlatform::HideWindowWithCaption(const std::string& caption) {
  if (HWND w = FindWindowA(nullptr, caption.c_str())) ShowWindow(w, SW_HIDE);
}

void WinPlatform::SetScreenSaverRunning(bool running) {
  UINT previous = 0;
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &previous, 0);
}

gfx::Point WinPlatform::CursorPos() {
  POINT p{};
  GetCursorPos(&p);
  return {p.x, p.y};
}

void WinPlatform::PrepareFullScreen(bool maximize, bool borderless, bool on_top) {
  if (borderless) {
    LONG_PTR style = GetWindowLongPtrA(main_, GWL_STYLE);
    style &= ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW | WS_BORDER | WS_DLGFRAME);
    style |= WS_POPUP;
    SetWindowLongPtrA(main_, GWL_STYLE, style);
    LONG_PTR ex = GetWindowLongPtrA(main_, GWL_EXSTYLE);
    ex &= ~static_cast<LONG_PTR>(WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME);
    SetWindowLongPtrA(main_, GWL_EXSTYLE, ex);
  }
  if (maximize) {
    maximized_ = true;
    SetWindowPos(main_, nullptr, 0, 0, ScreenWidth(), ScreenHeight(),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  } else {
    SetWindowPos(main_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  on_top_ = on_top;
  if (on_top) SetWindowPos(main_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  LayoutChildren();
}

void WinPlatform::EmbedPreview(platform::WindowHandle parent_handle, bool size_to_screen) {
  HWND parent = reinterpret_cast<HWND>(parent_handle);
  if (!IsWindow(parent)) return;
  // The host's own style, less what only a top-level window may carry: a
  // child with a caption or the popup style would not fit the monitor.
  LONG_PTR style = GetWindowLongPtrA(parent, GWL_STYLE);
  style &= ~static_cast<LONG_PTR>(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX |
                                  WS_MAXIMIZEBOX | WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  style |= WS_CHILD | WS_DISABLED | WS_CLIPCHILDREN;
  SetWindowLongPtrA(main_, GWL_STYLE, style);
  SetWindowLongPtrA(main_, GWL_EXSTYLE, GetWindowLongPtrA(parent, GWL_EXSTYLE));
  SetParent(main_, parent);
  preview_ = true;
  if (size_to_screen)
    SetWindowPos(main_, nullptr, 0, 0, ScreenWidth(), ScreenHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(main_, nullptr, 0, 0, kPreviewWidth, kPreviewHeight,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  LayoutChildren();
}

void WinPlatform::ShowConfigDialog() {
  config_mode_ = true;
  ShowWindow(image_.Hwnd(), SW_HIDE);
  video_.Hide();
  const SIZE size = config_->PixelSize();
  SetWindowPos(config_->Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME | WS_CLIPCHILDREN;
  const DWORD ex = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  SetWindowLongPtrA(main_, GWL_STYLE, style);
  SetWindowLongPtrA(main_, GWL_EXSTYLE, ex);
  RECT r{0, 0, size.cx, size.cy};
  AdjustWindowRectEx(&r, style, FALSE, ex);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  SetWindowPos(main_, nullptr, (ScreenWidth() - w) / 2, (ScreenHeight() - h) / 2, w, h,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void WinPlatform::SetDisplayPropertiesEnabled(bool enabled, bool to_foreground) {
  HWND w = FindWindowA(nullptr, "Display Properties");
  if (!w) return;
  EnableWindow(w, enabled ? TRUE : FALSE);
  if (to_foreground) SetForegroundWindow(w);
}

bool WinPlatform::ChangePassword(platform::WindowHandle parent) {
  const std::string path = SystemFile("MPR.DLL");
  if (path.empty()) return false;
  HMODULE library = LoadLibraryA(path.c_str());
  if (!library) return false;
  using ChangeFn = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, DWORD);
  auto change = reinterpret_cast<ChangeFn>(reinterpret_cast<void*>(GetProcAddress(library, "PwdChangePasswordA")));
  const bool found = change != nullptr;
  if (change) change("SCRSAVE", reinterpret_cast<HWND>(parent), 0, 0);
  FreeLibrary(library);
  return found;
}

platform::PasswordCheck WinPlatform::VerifyScreenSavePassword(platform::WindowHandle owner) {
  const std::string path = SystemFile("PASSWORD.CPL");
  if (path.empty()) return platform::PasswordCheck::Unavailable;
  HMODULE library = LoadLibraryA(path.c_str());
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

#pragma once
// The platform over Win32: the application's hidden window, the main window
// with its image control and video panel, window timers, the message loop,
// the media player over MCI, the shell, the screen-saver host services, the
// configuration panel and the About window.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/platform.h"
#include "win32/metafile.h"
#include "win32/registry_win.h"

namespace gs::win32 {

class WinPlatform;

// A child window presenting a gfx::Bitmap; the bitmap has the window's size.
class WinImageControl : public platform::ImageControl {
 public:
  WinImageControl() = default;
  void Create(HWND parent, int x, int y, int width, int height, bool visible);
  HWND Hwnd() const { return hwnd_; }
  void Resize(int width, int height);

  gfx::Bitmap& Picture() override { return picture_; }
  int Width() const override { return picture_.Width(); }
  int Height() const override { return picture_.Height(); }
  void Invalidate(const gfx::Rect& changed) override;

  void Paint(HDC dc, const RECT& area) const;

 private:
  HWND hwnd_ = nullptr;
  gfx::Bitmap picture_;
};

class WinTimer : public platform::Timer {
 public:
  WinTimer(UINT_PTR id, int interval) : id_(id), interval_(interval) {}
  void Attach(HWND owner) { owner_ = owner; }
  void SetInterval(int milliseconds) override;
  int Interval() override { return interval_; }
  void SetEnabled(bool enabled) override;
  bool Enabled() override { return enabled_; }
  UINT_PTR Id() const { return id_; }

 private:
  void Apply();
  HWND owner_ = nullptr;
  UINT_PTR id_;
  int interval_;
  bool enabled_ = false;
};

// MCI device commands; completions arrive at a message-only window.
class MciPlayer : public platform::MediaPlayer {
 public:
  explicit MciPlayer(WinPlatform& p) : p_(p) {}
  ~MciPlayer() override;
  void Create(HINSTANCE instance);
  void OnNotify(WPARAM flags, LPARAM device);

  void SetNotify(bool notify) override { notify_ = notify; }
  void Close() override;
  bool IsOpen() override { return device_ != 0; }
  void SetFileName(const std::string& path) override { file_ = path; }
  std::string FileName() override { return file_; }
  void Open() override;
  void SetDisplayWindow(platform::WindowHandle window) override;
  gfx::Rect DisplayRect() override;
  void SetDisplayRect(const gfx::Rect& rect) override;
  void Play() override;
  platform::MediaResult NotifyValue() override { return last_; }

 private:
  WinPlatform& p_;
  HWND callback_ = nullptr;
  UINT device_ = 0;
  bool video_ = false;
  bool notify_ = false;
  std::string file_;
  HWND display_ = nullptr;
  platform::MediaResult last_ = platform::MediaResult::Successful;
};

// PanelDisplay, the video surface.
class WinVideoPanel : public platform::VideoPanel {
 public:
  void Create(HINSTANCE instance, HWND parent);
  HWND Hwnd() const { return hwnd_; }
  platform::WindowHandle Handle() override { return reinterpret_cast<platform::WindowHandle>(hwnd_); }
  void SetEnabled(bool enabled) override { EnableWindow(hwnd_, enabled ? TRUE : FALSE); }
  void SetBounds(int left, int top, int width, int height) override;
  gfx::Rect ClientRect() override;
  void Show() override;
  void Hide() override { ShowWindow(hwnd_, SW_HIDE); }

 private:
  HWND hwnd_ = nullptr;
};

class WinConfigPanel;
class WinAboutBox;

class WinPlatform final : public platform::Platform,
                          public platform::CommandLine,
                          public platform::Application,
                          public platform::MainWindow,
                          public platform::MessagePump,
                          public platform::Shell,
                          public platform::SaverSystem {
 public:
  explicit WinPlatform(HINSTANCE instance);
  ~WinPlatform() override;
  WinPlatform(const WinPlatform&) = delete;
  WinPlatform& operator=(const WinPlatform&) = delete;

  // Runs the message loop until the application is asked to end.
  void Run();
  platform::PlatformEvents* Events() { return events_; }
  HINSTANCE Instance() const { return instance_; }
  HWND MainHwnd() const { return main_; }

  // --- Platform
  void SetEvents(platform::PlatformEvents* events) override { events_ = events; }
  platform::CommandLine& Command() override { return *this; }
  platform::Application& App() override { return *this; }
  platform::MainWindow& Window() override { return *this; }
  platform::ImageControl& Image() override { return image_; }
  platform::VideoPanel& Video() override { return video_; }
  platform::Timer& SlideTimer() override { return slide_timer_; }
  platform::Timer& DemoTimer() override { return demo_timer_; }
  platform::MessagePump& Pump() override { return *this; }
  platform::MediaPlayer& Media() override { return media_; }
  platform::Shell& System() override { return *this; }
  platform::SaverSystem& Saver() override { return *this; }
  platform::ConfigPanel& Panel() override;
  platform::AboutBox& About() override;
  platform::Registry& Registry() override { return registry_; }
  platform::FileSystem& Files() override { return *files_; }
  imaging::MetafileHook Metafiles() override { return DecodeMetafile; }

  // --- CommandLine
  std::vector<std::string> Arguments() override;
  std::string ExecutablePath() override;

  // --- Application
  void SetTitle(const std::string& title) override;
  std::string Title() override { return title_; }
  void Terminate() override;
  bool Terminated() override { return terminated_; }
  void SetHiddenWindowExStyle(std::uint32_t ex_style) override;
  void SetInputWatch(bool installed) override { input_watch_ = installed; }
  void MessageBox(const std::string& text, const std::string& caption, platform::MessageIcon icon) override;

  // --- MainWindow
  platform::WindowHandle Handle() override { return reinterpret_cast<platform::WindowHandle>(main_); }
  int ClientWidth() override;
  int ClientHeight() override;
  int Width() override;
  int Height() override;
  void SetColor(gfx::ColorRef colour) override;
  void SetCaption(const std::string& caption) override;
  void Show() override;
  void Hide() override;
  void Destroy() override;
  void DrawImageText(int x, int y, const std::string& text) override;

  // --- MessagePump
  void Sleep(int milliseconds) override { ::Sleep(static_cast<DWORD>(milliseconds < 0 ? 0 : milliseconds)); }
  void ProcessMessages() override;
  std::uint64_t ClockSeed() override;

  // --- Shell
  void OpenDefault(const std::string& target, platform::WindowHandle owner) override;
  int ScreenWidth() override { return GetSystemMetrics(SM_CXSCREEN); }
  int ScreenHeight() override { return GetSystemMetrics(SM_CYSCREEN); }
  void CaptureDesktop(gfx::Bitmap& into) override;
  void ApplyDesktopWallpaper() override;
  void SetTaskbarVisible(bool visible) override;

  // --- SaverSystem
  void HideWindowWithCaption(const std::string& caption) override;
  void SetScreenSaverRunning(bool running) override;
  void ShowCursor(bool show) override { ::ShowCursor(show ? TRUE : FALSE); }
  gfx::Point CursorPos() override;
  void PrepareFullScreen(bool maximize, bool borderless, bool on_top) override;
  void HookWindowProc() override;
  void UnhookWindowProc() override;
  void EmbedPreview(platform::WindowHandle parent, bool size_to_screen) override;
  void ShowConfigDialog() override;
  void SetDisplayPropertiesEnabled(bool enabled, bool to_foreground) override;
  void MinimizeWindow() override { minimized_ = true; }
  bool ChangePassword(platform::WindowHandle parent) override;
  platform::WindowHandle ForegroundWindow() override {
    return reinterpret_cast<platform::WindowHandle>(GetForegroundWindow());
  }
  platform::PasswordCheck VerifyScreenSavePassword(platform::WindowHandle owner) override;

  // Window procedures and message handling shared with the dialogs.
  LRESULT MainProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK SaverWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // One message from the queue: the input watch, the dialogs, dispatch.
  void HandleMessage(MSG& message);
  // The modal loop of a dialog shown over the main window.
  void RunModal(HWND dialog, const bool& done);

 private:
  void RegisterClasses();
  void LayoutChildren();

  HINSTANCE instance_;
  platform::PlatformEvents* events_ = nullptr;
  std::unique_ptr<platform::FileSystem> files_;
  WinRegistry registry_;
  HWND app_ = nullptr;
  HWND main_ = nullptr;
  WinVideoPanel video_;
  HBRUSH main_brush_ = nullptr;
  WinImageControl image_;
  WinTimer slide_timer_{1, 5000};
  WinTimer demo_timer_{2, 200};
  MciPlayer media_{*this};
  std::unique_ptr<WinConfigPanel> config_;
  std::unique_ptr<WinAboutBox> about_;
  std::string title_ = "Screen Saver";
  bool terminated_ = false;
  bool input_watch_ = false;
  bool destroying_ = false;
  bool maximized_ = false;
  bool on_top_ = false;
  bool minimized_ = false;
  bool preview_ = false;
  bool config_mode_ = false;
  WNDPROC old_proc_ = nullptr;
};

}  // namespace gs::win32

#pragma once
// The platform over Qt 6 for Linux desktops: one small object per service,
// sharing the widgets of one main window. Only this folder includes Qt.
//
//   QtImage        the image control: the core's bitmap, shown unconverted
//   QtVideoPanel   the black video surface
//   QtTimer        the slide and demo timers
//   QtPump         the message-processing points of the transitions
//   QtApplication  title, end of the run, input watch, message boxes
//   QtMainWindow   the main window
//   QtShell        addresses, screen, desktop copy, wallpaper
//   QtSaverSystem  full screen, foreign windows (xscreensaver), dialog mode
//   ModuleMedia    melodies and videos, from the media module (media_loader.h)
//   QtConfigPanel, QtAboutBox  the dialogs (config_dialog.h)
//   SettingsRegistry           the registry over settings files
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/platform.h"
#include "qt/options.h"
#include "qt/settings_registry.h"

namespace gs::qt {

class QtPlatform;
class ModuleMedia;
class QtConfigPanel;
class QtAboutBox;
class ForeignWindow;

// The widget that presents a gfx::Bitmap; the bitmap has the widget's size.
// Changes are gathered and repainted at the next message-processing point.
class QtImage : public QWidget, public platform::ImageControl {
 public:
  explicit QtImage(QWidget* parent);
  void Resize(int width, int height);
  // Repaints what changed since the last call, at once.
  void Present();
  // How many times Present put something on screen.
  long long Presents() const { return presents_; }
  // Called once, after the first paint.
  std::function<void()> on_first_paint;

  gfx::Bitmap& Picture() override { return picture_; }
  int Width() const override { return picture_.Width(); }
  int Height() const override { return picture_.Height(); }
  void Invalidate(const gfx::Rect& changed) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  gfx::Bitmap picture_;
  QRegion damage_;
  bool present_queued_ = false;
  long long presents_ = 0;
};

// The video widget is the media module's, made at the first video; before
// the module is loaded there is none, and the panel only keeps its state.
class QtVideoPanel : public platform::VideoPanel {
 public:
  explicit QtVideoPanel(QWidget* parent) : parent_(parent) {}
  void SetWidgetMaker(QWidget* (*make)(QWidget* parent)) { make_ = make; }
  // nullptr until the media module is loaded.
  QWidget* Widget();
  platform::WindowHandle Handle() override { return reinterpret_cast<platform::WindowHandle>(this); }
  void SetEnabled(bool enabled) override;
  void SetBounds(int left, int top, int width, int height) override;
  gfx::Rect ClientRect() override;
  void Show() override;
  void Hide() override;

 private:
  QWidget* parent_;
  QWidget* (*make_)(QWidget* parent) = nullptr;
  QWidget* widget_ = nullptr;
  QRect bounds_;
  bool enabled_ = true;
};

class QtTimer : public platform::Timer {
 public:
  // `tick` runs on each timeout; `platform` holds ticks back while a
  // command the core thinks of as blocking waits for the media.
  QtTimer(QtPlatform& platform, int interval, void (platform::PlatformEvents::*tick)());
  void SetInterval(int milliseconds) override;
  int Interval() override { return interval_; }
  void SetEnabled(bool enabled) override;
  bool Enabled() override { return enabled_; }

 private:
  void Apply();
  QtPlatform& p_;
  QTimer timer_;
  int interval_;
  bool enabled_ = false;
};

class QtPump : public platform::MessagePump {
 public:
  explicit QtPump(QtPlatform& p) : p_(p) {}
  void Sleep(int milliseconds) override;
  void ProcessMessages() override;
  std::uint64_t ClockSeed() override;

 private:
  QtPlatform& p_;
};

class QtApplication : public platform::Application, public QObject {
 public:
  explicit QtApplication(QtPlatform& p);
  void SetTitle(const std::string& title) override { title_ = title; }
  std::string Title() override { return title_; }
  void Terminate() override;
  bool Terminated() override { return terminated_; }
  // The hidden window of a Windows program has no counterpart here.
  void SetHiddenWindowExStyle(std::uint32_t) override {}
  void SetInputWatch(bool installed) override { watch_ = installed; }
  void MessageBox(const std::string& text, const std::string& caption, platform::MessageIcon icon) override;

  // Whether a Stop message was shown or the environment failed the run
  // (MarkFailed): the program then ends with a failure status.
  bool Failed() const { return failed_; }
  void MarkFailed() { failed_ = true; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QtPlatform& p_;
  std::string title_ = "Screen Saver";
  bool terminated_ = false;
  bool watch_ = false;
  bool failed_ = false;
};

// The top-level widget; in the dialog mode it holds the configuration panel
// instead of the image.
class MainWidget : public QWidget {
 public:
  explicit MainWidget(QtPlatform& p);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QtPlatform& p_;
};

class QtMainWindow : public platform::MainWindow {
 public:
  explicit QtMainWindow(QtPlatform& p) : p_(p) {}
  platform::WindowHandle Handle() override;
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

 private:
  QtPlatform& p_;
};

class QtShell : public platform::Shell {
 public:
  explicit QtShell(QtPlatform& p) : p_(p) {}
  void OpenDefault(const std::string& target, platform::WindowHandle owner) override;
  int ScreenWidth() override;
  int ScreenHeight() override;
  // The screens' geometries, the primary first.
  std::vector<gfx::Rect> Monitors() override;
  void CaptureDesktop(gfx::Bitmap& into) override;
  void ApplyDesktopWallpaper() override;
  // No desktop here hides its panels for a show.
  void SetTaskbarVisible(bool) override {}

 private:
  QtPlatform& p_;
};

// Only the address kinds the Windows player opens.
bool IsOpenableAddress(const std::string& target);

class QtSaverSystem : public platform::SaverSystem {
 public:
  explicit QtSaverSystem(QtPlatform& p) : p_(p) {}
  // The screen locker, not a screen saver, owns system keys and passwords
  // on Linux desktops; the Windows-only steps do nothing.
  void HideWindowWithCaption(const std::string&) override {}
  void SetScreenSaverRunning(bool) override {}
  void ShowCursor(bool show) override;
  gfx::Point CursorPos() override;
  void PrepareFullScreen(bool maximize, bool borderless, bool on_top) override;
  // Black frameless windows, in the full-screen show only.
  void CoverMonitors(const std::vector<gfx::Rect>& areas) override;
  void HookWindowProc() override {}
  void UnhookWindowProc() override {}
  void EmbedPreview(platform::WindowHandle parent, bool size_to_screen) override;
  void ShowConfigDialog() override;
  void SetDisplayPropertiesEnabled(bool, bool) override {}
  void MinimizeWindow() override {}
  bool ChangePassword(platform::WindowHandle) override { return false; }
  platform::WindowHandle ForegroundWindow() override { return 0; }
  platform::PasswordCheck VerifyScreenSavePassword(platform::WindowHandle) override {
    return platform::PasswordCheck::Unavailable;
  }

 private:
  void Embed(std::uintptr_t parent);
  QtPlatform& p_;
  int cursor_count_ = 0;
};

class QtCommandLine : public platform::CommandLine {
 public:
  explicit QtCommandLine(const Options& o) : options_(o) {}
  std::vector<std::string> Arguments() override { return CoreArguments(options_); }
  std::string ExecutablePath() override { return options_.saver; }

 private:
  Options options_;
};

class QtPlatform final : public platform::Platform {
 public:
  explicit QtPlatform(const Options& options);
  ~QtPlatform() override;
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  // Runs the event loop until the application is asked to end.
  void Run();

  void SetEvents(platform::PlatformEvents* events) override { events_ = events; }
  platform::CommandLine& Command() override { return command_; }
  platform::Application& App() override { return *app_; }
  platform::MainWindow& Window() override { return window_; }
  platform::ImageControl& Image() override { return *image_; }
  platform::VideoPanel& Video() override { return *video_; }
  platform::Timer& SlideTimer() override { return slide_timer_; }
  platform::Timer& DemoTimer() override { return demo_timer_; }
  platform::MessagePump& Pump() override { return pump_; }
  platform::MediaPlayer& Media() override;
  platform::Shell& System() override { return shell_; }
  platform::SaverSystem& Saver() override { return saver_; }
  platform::ConfigPanel& Panel() override;
  platform::AboutBox& About() override;
  platform::Registry& Registry() override { return registry_; }
  platform::FileSystem& Files() override { return *files_; }
  // From the metafile module, loaded at the first metafile (metafile_loader.h).
  imaging::MetafileHook Metafiles() override;

  // Shared by the services.
  platform::PlatformEvents* Events() { return events_; }
  const Options& Opts() const { return options_; }
  QtApplication& AppService() { return *app_; }
  MainWidget& Main() { return *main_; }
  QtImage& ImageWidget() { return *image_; }
  QtConfigPanel& ConfigPanelService() { return *config_; }
  // The black covers of the other screens in the full-screen show.
  std::vector<std::unique_ptr<QWidget>>& BlackScreens() { return black_screens_; }
  // Hides the covers and lets them go once the event being handled, which
  // may be one of theirs, is done.
  void RemoveCovers();
  std::unique_ptr<ForeignWindow>& Foreign() { return foreign_; }
  bool ConfigMode() const { return config_mode_; }
  void SetConfigMode() { config_mode_ = true; }
  bool Destroying() const { return destroying_; }
  void SetDestroying() { destroying_ = true; }
  // Fits the image (or the panel) to the main window's client area.
  void LayoutChildren();

  // While the core waits in a command it thinks of as blocking, timer
  // ticks and media completions are held and delivered after it returns.
  void BeginBlocking() { ++blocking_; }
  // Runs `work` from the event loop once the first picture is on screen
  // (at once where the mode shows none): starting the media back-end
  // takes longer than showing the picture.
  void AfterFirstPicture(std::function<void()> work);
  // Whether AfterFirstPicture would wait.
  bool BeforeFirstPicture() const { return !first_picture_shown_ && !config_mode_; }
  void FirstPictureShown();
  void EndBlocking();
  bool Blocking() const { return blocking_ > 0; }
  void Deliver(std::function<void(platform::PlatformEvents&)> event);

 private:
  Options options_;
  platform::PlatformEvents* events_ = nullptr;
  std::unique_ptr<platform::FileSystem> files_;
  SettingsRegistry registry_;
  QtCommandLine command_;
  std::unique_ptr<QtApplication> app_;
  std::unique_ptr<MainWidget> main_;
  QtImage* image_ = nullptr;
  std::unique_ptr<QtVideoPanel> video_;
  std::unique_ptr<QtConfigPanel> config_;
  std::unique_ptr<QtAboutBox> about_;
  std::unique_ptr<ModuleMedia> media_;
  QtMainWindow window_{*this};
  QtPump pump_{*this};
  QtShell shell_{*this};
  QtSaverSystem saver_{*this};
  QtTimer slide_timer_;
  QtTimer demo_timer_;
  std::vector<std::unique_ptr<QWidget>> black_screens_;
  std::vector<std::unique_ptr<QWidget>> retired_covers_;
  std::unique_ptr<ForeignWindow> foreign_;
  std::vector<std::function<void(platform::PlatformEvents&)>> held_;
  std::vector<std::function<void()>> after_first_picture_;
  bool first_picture_shown_ = false;
  int blocking_ = 0;
  bool config_mode_ = false;
  bool destroying_ = false;
};

}  // namespace gs::qt

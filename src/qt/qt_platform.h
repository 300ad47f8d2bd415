#pragma once
// The platform over Qt 6 for Linux desktops: one small object per service,
// sharing the widgets of one main window. Only this folder includes Qt.
//
//   DeliveryGate   where the core's events go in (delivery_gate.h)
//   Stage          the main window with its image and video panel
//   QtImage        the image control: the core's bitmap, shown unconverted
//   QtVideoPanel   the black video surface
//   QtTimer        the slide and demo timers
//   QtPump         the message-processing points of the transitions
//   QtApplication  title, end of the run, input watch, message boxes
//   QtMainWindow   the main window
//   QtShell        addresses, screen, desktop copy, wallpaper
//   QtSaverSystem  the host's window steps, handed to the presentation
//   Presentation   what differs between the run modes (presentation.h)
//   RunFiles       files, with a temporary folder of this run's own
//   ModuleMedia    melodies and videos, from the media module (media_loader.h)
//   QtConfigPanel, QtAboutBox  the dialogs (config_dialog.h)
//   SettingsRegistry           the registry over settings files
//
// Each service is given the objects it works on when it is made; the
// platform makes them, wires them together and hands them out.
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
#include "qt/delivery_gate.h"
#include "qt/options.h"
#include "qt/presentation.h"
#include "qt/settings_registry.h"

namespace gs::qt {

class QtPlatform;
class Stage;
class ModuleMedia;
class QtConfigPanel;
class QtAboutBox;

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
  // `tick` runs on each timeout; `gate` holds ticks back while a command
  // the core thinks of as blocking waits for the media.
  QtTimer(DeliveryGate& gate, int interval, void (platform::PlatformEvents::*tick)());
  void SetInterval(int milliseconds) override;
  int Interval() override { return interval_; }
  void SetEnabled(bool enabled) override;
  bool Enabled() override { return enabled_; }

 private:
  void Apply();
  void Tick();
  DeliveryGate& gate_;
  QTimer timer_;
  int interval_;
  bool enabled_ = false;
  void (platform::PlatformEvents::*tick_)();
  // A tick that came while a command blocked: as a window timer's, one at
  // most, and gone when the timer is switched off.
  bool held_ = false;
};

class QtPump : public platform::MessagePump {
 public:
  QtPump(Stage& stage, QtConfigPanel& panel) : stage_(stage), panel_(panel) {}
  void Sleep(int milliseconds) override;
  void ProcessMessages() override;
  std::uint64_t ClockSeed() override;

 private:
  Stage& stage_;
  QtConfigPanel& panel_;
};

class QtApplication : public platform::Application, public QObject {
 public:
  QtApplication(const Options& options, Presentation& presentation, DeliveryGate& gate);
  void SetTitle(const std::string& title) override { title_ = title; }
  std::string Title() override { return title_; }
  void Terminate() override;
  bool Terminated() override { return terminated_; }
  // The hidden window of a Windows program has no counterpart here.
  void SetHiddenWindowExStyle(std::uint32_t) override {}
  void SetInputWatch(bool installed) override;
  void MessageBox(const std::string& text, const std::string& caption, platform::MessageIcon icon) override;

  // Whether a Stop message was shown or the environment failed the run
  // (MarkFailed): the program then ends with a failure status.
  bool Failed() const { return failed_; }
  void MarkFailed() { failed_ = true; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const Options& options_;
  Presentation& presentation_;
  DeliveryGate& gate_;
  std::string title_ = "Screen Saver";
  bool terminated_ = false;
  bool watch_ = false;
  bool failed_ = false;
};

// The top-level widget; in the dialog mode it holds the configuration panel
// instead of the image.
class MainWidget : public QWidget {
 public:
  MainWidget(Stage& stage, DeliveryGate& gate);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Stage& stage_;
  DeliveryGate& gate_;
};

// The main window with its image control and video panel, and their layout.
class Stage {
 public:
  // The main window is made at once, with a first size; each mode sets its
  // own before anything is drawn.
  explicit Stage(DeliveryGate& gate);
  ~Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  MainWidget& Main() { return *main_; }
  QtImage& Image() { return *image_; }
  QtVideoPanel& Video() { return *video_; }
  // In the dialog mode the main window holds the configuration panel
  // instead of the image.
  bool ConfigMode() const { return config_mode_; }
  void SetConfigMode();
  // The core destroys the main window: it closes for good.
  bool Destroying() const { return destroying_; }
  void SetDestroying() { destroying_ = true; }
  // Fits the image (or the panel) to the main window's client area.
  void LayoutChildren();
  // The main window's client area changed size: the image follows at
  // once, the core recomposes the show once the resizing pauses.
  void WindowResized();

 private:
  DeliveryGate& gate_;
  QTimer resize_pause_;
  std::unique_ptr<MainWidget> main_;
  QtImage* image_ = nullptr;  // owned by main_
  std::unique_ptr<QtVideoPanel> video_;
  bool config_mode_ = false;
  bool destroying_ = false;
};

class QtMainWindow : public platform::MainWindow {
 public:
  // Destroying the window switches both timers off.
  QtMainWindow(Stage& stage, Presentation& presentation, platform::Timer& slide_timer, platform::Timer& demo_timer)
      : stage_(stage), presentation_(presentation), slide_timer_(slide_timer), demo_timer_(demo_timer) {}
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
  Stage& stage_;
  Presentation& presentation_;
  platform::Timer& slide_timer_;
  platform::Timer& demo_timer_;
};

class QtShell : public platform::Shell {
 public:
  // The wallpaper's settings are read from `registry`.
  explicit QtShell(platform::Registry& registry) : registry_(registry) {}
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
  platform::Registry& registry_;
};

// Only the address kinds the Windows player opens.
bool IsOpenableAddress(const std::string& target);

class QtSaverSystem : public platform::SaverSystem {
 public:
  QtSaverSystem(Stage& stage, Presentation& presentation, QtConfigPanel& panel)
      : stage_(stage), presentation_(presentation), panel_(panel) {}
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
  Stage& stage_;
  Presentation& presentation_;
  QtConfigPanel& panel_;
  int cursor_count_ = 0;
};

class QtCommandLine : public platform::CommandLine {
 public:
  QtCommandLine(std::vector<std::string> arguments, std::string saver)
      : arguments_(std::move(arguments)), saver_(std::move(saver)) {}
  std::vector<std::string> Arguments() override { return arguments_; }
  std::string ExecutablePath() override { return saver_; }

 private:
  std::vector<std::string> arguments_;
  std::string saver_;
};

class QtPlatform final : public platform::Platform {
 public:
  QtPlatform(const Options& options, std::unique_ptr<Presentation> presentation);
  // With the presentation the options name.
  explicit QtPlatform(const Options& options) : QtPlatform(options, MakePresentation(options)) {}
  ~QtPlatform() override;
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  // Runs the event loop until the application is asked to end.
  void Run();

  void SetEvents(platform::PlatformEvents* events) override { gate_.SetEvents(events); }
  platform::CommandLine& Command() override { return command_; }
  platform::Application& App() override { return *app_; }
  platform::MainWindow& Window() override { return *window_; }
  platform::ImageControl& Image() override { return stage_->Image(); }
  platform::VideoPanel& Video() override { return stage_->Video(); }
  platform::Timer& SlideTimer() override { return slide_timer_; }
  platform::Timer& DemoTimer() override { return demo_timer_; }
  platform::MessagePump& Pump() override { return *pump_; }
  platform::MediaPlayer& Media() override;
  platform::Shell& System() override { return shell_; }
  platform::SaverSystem& Saver() override { return *saver_; }
  platform::ConfigPanel& Panel() override;
  platform::AboutBox& About() override;
  platform::Registry& Registry() override { return registry_; }
  platform::FileSystem& Files() override { return *files_; }
  // From the metafile module, loaded at the first metafile (metafile_loader.h).
  imaging::MetafileHook Metafiles() override;

  // The objects the services share.
  DeliveryGate& Gate() { return gate_; }
  Stage& Scene() { return *stage_; }
  Presentation& Presenting() { return *presentation_; }
  QtApplication& AppService() { return *app_; }
  QtConfigPanel& ConfigPanelService() { return *config_; }
  MainWidget& Main() { return stage_->Main(); }
  QtImage& ImageWidget() { return stage_->Image(); }
  // The black covers of the other screens in the full-screen show.
  std::vector<std::unique_ptr<QWidget>>& BlackScreens() { return presentation_->Covers(); }
  void SetConfigMode() { stage_->SetConfigMode(); }
  void BeginBlocking() { gate_.BeginBlocking(); }
  void EndBlocking() { gate_.EndBlocking(); }
  void FirstPictureShown() { gate_.FirstPictureShown(); }

  // The program that runs the show ended it (a signal, its window gone).
  void HostEnded();
  // The host asks for the show to start again.
  void RestartRequested();

 private:
  Options options_;
  // Made first and let go last: the windows refer to it.
  std::unique_ptr<Presentation> presentation_;
  DeliveryGate gate_;
  std::unique_ptr<platform::FileSystem> files_;
  SettingsRegistry registry_;
  QtCommandLine command_;
  std::unique_ptr<QtApplication> app_;
  std::unique_ptr<Stage> stage_;
  std::unique_ptr<QtConfigPanel> config_;
  std::unique_ptr<QtAboutBox> about_;
  std::unique_ptr<ModuleMedia> media_;
  QtTimer slide_timer_;
  QtTimer demo_timer_;
  std::unique_ptr<QtMainWindow> window_;
  std::unique_ptr<QtPump> pump_;
  QtShell shell_;
  std::unique_ptr<QtSaverSystem> saver_;
};

}  // namespace gs::qt

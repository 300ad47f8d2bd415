#pragma once
// The narrow interface through which the core asks the platform for what it
// cannot do itself. Front-ends (Windows, Linux) implement it; tests use a
// fake of their own, and the authoring tool the off-screen driver of
// offscreen.h for the parts it needs.
//
// Everything runs on one thread. The core calls the services below; the
// platform calls back into the core only through PlatformEvents, either from
// its message loop or from inside MessagePump::ProcessMessages (transitions
// pump messages between their steps, so any event may arrive while a
// transition is on the stack). Platform handles appear as opaque integers.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/geometry.h"
#include "imaging/picture.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace gs::platform {

// A window handle (HWND on Windows), 0 for none.
using WindowHandle = std::uintptr_t;

// The image control that shows the picture on screen. Picture() is what is
// shown; drawing into it and then calling Invalidate for the changed part is
// how the core puts pixels on screen.
class ImageControl {
 public:
  virtual ~ImageControl() = default;
  virtual gfx::Bitmap& Picture() = 0;
  // The control's own size, which is the size of an animation.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void Invalidate(const gfx::Rect& changed) = 0;
};

// Time and the message loop, as the transitions see them.
class MessagePump {
 public:
  virtual ~MessagePump() = default;
  virtual void Sleep(int milliseconds) = 0;
  // Handles every pending window message: the front-end presents what
  // changed, and input or timer handlers may run (and request a stop).
  virtual void ProcessMessages() = 0;
  // A seed taken from the time of day.
  virtual std::uint64_t ClockSeed() = 0;
};

// ---------------------------------------------------------------------------
// Events: what the platform reports to the core.

// The completion results of a media command that asked for a notification.
enum class MediaResult { Successful, Superseded, Aborted, Failed };

// A message taken from the application's queue, as the input watch sees it.
struct InputMessage {
  std::uint32_t code = 0;    // the Windows message number (WM_KEYDOWN ...)
  std::uintptr_t wparam = 0;  // for key messages the virtual key
  // For mouse messages the virtual-screen position: x in bits 0-15, y in
  // 16-31, each a signed 16-bit number.
  std::intptr_t lparam = 0;
};

// Windows message numbers the input watch knows; other front-ends translate
// their input into these.
namespace msg {
inline constexpr std::uint32_t kActivate = 0x06;
inline constexpr std::uint32_t kActivateApp = 0x1C;
inline constexpr std::uint32_t kNcActivate = 0x86;
inline constexpr std::uint32_t kKeyDown = 0x100;
inline constexpr std::uint32_t kKeyUp = 0x101;
inline constexpr std::uint32_t kSysKeyDown = 0x104;
inline constexpr std::uint32_t kSysKeyUp = 0x105;
inline constexpr std::uint32_t kTimer = 0x113;
inline constexpr std::uint32_t kMouseMove = 0x200;
inline constexpr std::uint32_t kLButtonDown = 0x201;
inline constexpr std::uint32_t kLButtonUp = 0x202;
inline constexpr std::uint32_t kLButtonDblClk = 0x203;
inline constexpr std::uint32_t kRButtonDown = 0x204;
inline constexpr std::uint32_t kMButtonDown = 0x207;
inline constexpr std::uint32_t kMouseWheel = 0x20A;
inline constexpr std::uintptr_t kVkF1 = 0x70;
inline constexpr std::uintptr_t kVkF2 = 0x71;
inline constexpr std::intptr_t MousePos(int x, int y) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(x) & 0xFFFFu) |
                                    ((static_cast<std::uint32_t>(y) & 0xFFFFu) << 16));
}
}  // namespace msg

// The buttons and the effect list of the configuration panel.
enum class PanelCommand {
  Close,       // btnClose (also Enter and Esc in the dialog)
  About,       // btnAbout
  Website,     // btnWebsite
  SelectAll,   // btnSelectAll
  SelectNone,  // btnSelectNone
  EffectsClick,  // a click in lbEffects (after the selection has changed)
};

class PlatformEvents {
 public:
  virtual ~PlatformEvents() = default;
  // The user asks to close the main window (close box, Alt+F4, the system
  // ending the preview). The core runs its close handler and then calls
  // Application::Terminate.
  virtual void OnCloseRequested() = 0;
  // The program that runs the show ends it (it asks the process to end, or
  // the window it lent the show went away): the show closes as on a close
  // request, but nobody chose to leave it, so nothing meant for the user
  // leaving (the exit address) is opened. Where hosts never end a run, this
  // is a close request.
  virtual void OnHostEnded() { OnCloseRequested(); }
  // The host asks for the show to begin again from its start (a screen
  // locker resetting its saver). Nothing happens where no host asks.
  virtual void OnRestartRequested() {}
  // The main window's client area has a new size (a window dragged larger,
  // a host resizing the window it lent); the image control has it already.
  virtual void OnResized() {}
  // A tick of the slide timer or of the demo timer.
  virtual void OnSlideTimer() = 0;
  virtual void OnDemoTimer() = 0;
  // A media command that asked for a notification has completed.
  virtual void OnMediaNotify(MediaResult result) = 0;
  // Every message taken from the queue while the input watch is installed
  // (Application::SetInputWatch), before it reaches its window.
  virtual void OnInputMessage(const InputMessage& message) = 0;
  virtual void OnPanelCommand(PanelCommand command) = 0;
  // A click on the About window's link line (while it is shown modally).
  virtual void OnAboutLinkClick() = 0;
};

// ---------------------------------------------------------------------------
// Services: what the core asks of the platform.

class CommandLine {
 public:
  virtual ~CommandLine() = default;
  // The arguments after the program name, split at blanks with double
  // quotes grouping, as Windows programs split them.
  virtual std::vector<std::string> Arguments() = 0;
  // The full path of the program's own file (which carries the payload).
  virtual std::string ExecutablePath() = 0;
};

enum class MessageIcon { Information, Stop };

class Application {
 public:
  virtual ~Application() = default;
  // The application title (the task list's name), initially "Screen Saver".
  virtual void SetTitle(const std::string& title) = 0;
  virtual std::string Title() = 0;
  // Asks the application to end: the message loop ends the next time it
  // runs. Nothing is shown after this.
  virtual void Terminate() = 0;
  virtual bool Terminated() = 0;
  // Sets the extended window style of the application's own hidden
  // top-level window (0x80 tool window, 0x08 topmost).
  virtual void SetHiddenWindowExStyle(std::uint32_t ex_style) = 0;
  // Installs or removes the application-wide message hook: while installed,
  // every message taken from the queue goes to OnInputMessage first.
  virtual void SetInputWatch(bool installed) = 0;
  // A modal box with one OK button; returns when it is closed.
  virtual void MessageBox(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
};

// The main window TSSWindow, apart from its image control and panels.
class MainWindow {
 public:
  virtual ~MainWindow() = default;
  virtual WindowHandle Handle() = 0;
  // The client area, which the image control fills.
  virtual int ClientWidth() = 0;
  virtual int ClientHeight() = 0;
  // The outer size; in the full-screen show the screen's size.
  virtual int Width() = 0;
  virtual int Height() = 0;
  // The window's background colour (0x00BBGGRR).
  virtual void SetColor(gfx::ColorRef colour) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void Show() = 0;
  // Hides the window; does not call back into the core.
  virtual void Hide() = 0;
  // Destroys the window after the core's close handler has run.
  virtual void Destroy() = 0;
  // Writes `text` on the image control's picture with its top-left corner
  // at (x, y), in the control's current font and colours, and repaints the
  // control at once.
  virtual void DrawImageText(int x, int y, const std::string& text) = 0;
};

// The video surface PanelDisplay: a black panel, hidden until a video plays.
class VideoPanel {
 public:
  virtual ~VideoPanel() = default;
  virtual WindowHandle Handle() = 0;
  // A disabled panel takes no input.
  virtual void SetEnabled(bool enabled) = 0;
  // Position and size in the main window's client coordinates.
  virtual void SetBounds(int left, int top, int width, int height) = 0;
  // (0, 0, width, height).
  virtual gfx::Rect ClientRect() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
};

// A window timer. Ticks arrive as OnSlideTimer / OnDemoTimer. An interval of
// 0 never fires; changing the interval of an enabled timer restarts it.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void SetInterval(int milliseconds) = 0;
  virtual int Interval() = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() = 0;
};

struct MediaError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The media player MPlay, shared by the music and the videos: a thin layer
// over a media device chosen by the file's extension.
class MediaPlayer {
 public:
  virtual ~MediaPlayer() = default;
  // Whether the next command (Close, Open or Play) reports its completion
  // through OnMediaNotify. Play always asks for one itself.
  virtual void SetNotify(bool notify) = 0;
  // Closes the device and waits; nothing happens when none is open. A play
  // still running then completes as Aborted (if it asked for notification).
  virtual void Close() = 0;
  virtual bool IsOpen() = 0;
  virtual void SetFileName(const std::string& path) = 0;
  virtual std::string FileName() = 0;
  // Opens FileName and waits; MediaError when no device can play it.
  virtual void Open() = 0;
  // Where a video is drawn; 0 detaches it (a video then plays in a window
  // of its own and DisplayRect gives its natural size).
  virtual void SetDisplayWindow(WindowHandle window) = 0;
  virtual gfx::Rect DisplayRect() = 0;
  virtual void SetDisplayRect(const gfx::Rect& rect) = 0;
  // Starts playing with a completion notification; MediaError on failure.
  // A new play supersedes a running one (which completes as Superseded).
  virtual void Play() = 0;
  // The result of the last completion; Successful before the first.
  virtual MediaResult NotifyValue() = 0;
};

// The shell and the desktop.
class Shell {
 public:
  virtual ~Shell() = default;
  // The shell's default action ("open") on an address or document, shown as
  // a normal window; `owner` 0 for none. Failures are not reported.
  virtual void OpenDefault(const std::string& target, WindowHandle owner) = 0;
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  // The monitors in virtual-screen coordinates, the primary first (its
  // top-left is 0,0 on Windows; monitors left of or above it have negative
  // coordinates). Never empty: without the system's list, the primary alone.
  virtual std::vector<gfx::Rect> Monitors() = 0;
  // Copies the screen's pixels from its (0, 0) onto `into` at (0, 0), as
  // much as fits.
  virtual void CaptureDesktop(gfx::Bitmap& into) = 0;
  // Tells the system to take up the desktop values just written under
  // "Control Panel\Desktop" (SPI_SETDESKWALLPAPER with no file name,
  // broadcasting the change).
  virtual void ApplyDesktopWallpaper() = 0;
  // Hides the task bar window, or shows it again without activating it.
  virtual void SetTaskbarVisible(bool visible) = 0;
};

// Results of the system's screen-saver password check.
enum class PasswordCheck {
  Unavailable,  // no checking service: no password is asked for
  Accepted,
  Refused,      // wrong password or cancelled
};

// The window and system operations of the screen-saver host, one call per
// step of its set-up and tear-down; the host's decisions stay in the core.
class SaverSystem {
 public:
  virtual ~SaverSystem() = default;
  // Hides the top-level window whose caption equals `caption`, if any.
  virtual void HideWindowWithCaption(const std::string& caption) = 0;
  // Tells the system that a screen saver runs (system key combinations off).
  virtual void SetScreenSaverRunning(bool running) = 0;
  // One ShowCursor call: the system keeps a counter.
  virtual void ShowCursor(bool show) = 0;
  virtual gfx::Point CursorPos() = 0;
  // Full-screen preparation of the main window, each step when asked.
  virtual void PrepareFullScreen(bool maximize, bool borderless, bool on_top) = 0;
  // Puts a black topmost window over each of `areas` (virtual-screen
  // rectangles, the monitors the show does not play on), replacing the
  // covers there were; an empty list removes them. Input on a cover reaches
  // the input watch as input on the main window does, mouse positions in
  // virtual-screen coordinates.
  virtual void CoverMonitors(const std::vector<gfx::Rect>& areas) = 0;
  // Replaces the main window's procedure by one that swallows the system's
  // request to start the screen saver (SC_SCREENSAVE), and restores it.
  virtual void HookWindowProc() = 0;
  virtual void UnhookWindowProc() = 0;
  // Makes the main window a disabled child of `parent` with the parent's
  // styles, at 0,0, as large as the parent's client area (152 x 112 in the
  // classic Display Properties monitor, more on a high-DPI screen), sized
  // to the screen first when `size_to_screen`.
  virtual void EmbedPreview(WindowHandle parent, bool size_to_screen) = 0;
  // Shows only the configuration panel, at 0,0 in front, and makes the
  // main window a normal, centred dialog of the panel's size.
  virtual void ShowConfigDialog() = 0;
  // Disables or enables the window captioned "Display Properties" and, when
  // `to_foreground`, brings it to the foreground. Nothing if there is none.
  virtual void SetDisplayPropertiesEnabled(bool enabled, bool to_foreground) = 0;
  // Minimises the main window (password setting).
  virtual void MinimizeWindow() = 0;
  // Runs the system's password-change dialog for provider "SCRSAVE" with
  // `parent`; false when the service cannot be loaded.
  virtual bool ChangePassword(WindowHandle parent) = 0;
  virtual WindowHandle ForegroundWindow() = 0;
  // The system's screen-saver password dialog, owned by `owner`.
  virtual PasswordCheck VerifyScreenSavePassword(WindowHandle owner) = 0;
};

// The configuration panel CfgBox with its controls, as plain values. Setters
// show a value; getters read what the user left in the control.
class ConfigPanel {
 public:
  virtual ~ConfigPanel() = default;
  // edSeconds: the front-end keeps typed values within 1..60.
  virtual void SetSeconds(int seconds) = 0;
  virtual int Seconds() = 0;
  // Drop-down lists: item index, -1 for no selection.
  virtual void SetImageOrder(int index) = 0;
  virtual int ImageOrder() = 0;
  virtual void SetDisplayMode(int index) = 0;
  virtual int DisplayMode() = 0;
  virtual void SetDesktopStart(bool checked) = 0;
  virtual bool DesktopStart() = 0;
  // tbEffectSpeed, 1..10.
  virtual void SetEffectSpeed(int position) = 0;
  virtual int EffectSpeed() = 0;
  // lbEffects: the item names (set once), the check marks, and the selected
  // (last clicked) item, -1 for none.
  virtual void SetEffectNames(const std::vector<std::string>& names) = 0;
  virtual void SetEffectChecks(const std::vector<bool>& checks) = 0;
  virtual std::vector<bool> EffectChecks() = 0;
  virtual int SelectedEffect() = 0;
  virtual void SetLoop(bool checked) = 0;
  virtual bool Loop() = 0;
  virtual void SetShuffle(bool checked) = 0;
  virtual bool Shuffle() = 0;
  virtual void SetMute(bool checked) = 0;
  virtual bool Mute() = 0;
  virtual void SetWebsiteVisible(bool visible) = 0;
  // The effect demo image ImgPreviewTrans (119 x 95).
  virtual ImageControl& DemoImage() = 0;
};

// The About window's labels; the window is created hidden.
class AboutBox {
 public:
  virtual ~AboutBox() = default;
  virtual void SetTitleCaption(const std::string& caption) = 0;
  virtual void SetTextCaption(const std::string& caption) = 0;
  virtual void SetLinkCaption(const std::string& caption) = 0;
  virtual void SetLinkVisible(bool visible) = 0;
  virtual WindowHandle Handle() = 0;
  // Shows the window modally; returns when its Close button (or Enter)
  // closes it. Link clicks arrive as OnAboutLinkClick meanwhile.
  virtual void ShowModal() = 0;
};

// Everything together. The core keeps a reference for the whole run and
// registers its event handler once, before any event can arrive.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual void SetEvents(PlatformEvents* events) = 0;
  virtual CommandLine& Command() = 0;
  virtual Application& App() = 0;
  virtual MainWindow& Window() = 0;
  virtual ImageControl& Image() = 0;
  virtual VideoPanel& Video() = 0;
  virtual Timer& SlideTimer() = 0;
  virtual Timer& DemoTimer() = 0;
  virtual MessagePump& Pump() = 0;
  virtual MediaPlayer& Media() = 0;
  virtual Shell& System() = 0;
  virtual SaverSystem& Saver() = 0;
  virtual ConfigPanel& Panel() = 0;
  virtual AboutBox& About() = 0;
  // The current user's registry (settings and "Control Panel\Desktop").
  virtual platform::Registry& Registry() = 0;
  // Own file, temporary and Windows folders, file deletion.
  virtual FileSystem& Files() = 0;
  // Decodes metafile pictures, which only the platform can render; empty
  // where it cannot, and such pictures are then skipped.
  virtual imaging::MetafileHook Metafiles() { return {}; }
};

}  // namespace gs::platform

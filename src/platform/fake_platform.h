/*
 * The core works through the abstract interfaces, while tests reach the same parts through the
 * lower-case accessors. Most parts hold a reference to their FakePlatform and use it to append to
 * the shared log, read the clock or queue media results. Posted items wait in one queue until
 * DeliverQueued hands them to the PlatformEvents object, and FireDueTimers calls the same object
 * for timer ticks. SetEvents therefore comes first: without it items stay queued and timers do not
 * fire. The core drives delivery with ProcessMessages, a test with Advance or Pump0.
 */
#pragma once
// Deterministic stand-ins for the platform, for tests and for the authoring
// tool's off-screen rendering. FakePlatform runs a whole session without a
// screen: time is virtual and moves only when a test advances it or the core
// sleeps; input, media completions and close requests are queued by the test
// and delivered at the next message-processing point, as a real message loop
// would; everything the core drew, opened, wrote and deleted stays readable.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "gfx/canvas.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace gs::platform {

// An image control backed by its own bitmap.
class FakeImageControl : public ImageControl {
 public:
  FakeImageControl(int width, int height) : picture_(width, height), width_(width), height_(height) {}
  gfx::Bitmap& Picture() override { return picture_; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Invalidate(const gfx::Rect& changed) override { invalidated.push_back(changed); }

  // Rectangles in the order of the Invalidate calls. They are not merged or cleared here, so a
  // test interested in a single frame has to clear the list itself.
  std::vector<gfx::Rect> invalidated;

 private:
  gfx::Bitmap picture_;
  int width_;
  int height_;
};

// Sleeps on a virtual clock and calls a hook at every message-processing
// point, so a test can look at each frame or inject input there.
class FakeMessagePump : public MessagePump {
 public:
  void Sleep(int milliseconds) override {
    // Returns at once; only the virtual time and the record of requested waits change.
    virtual_time_ms += milliseconds;
    sleeps.push_back(milliseconds);
  }
  void ProcessMessages() override {
    ++process_count;
    // The count has already gone up, so the hook sees 1 on the first call.
    if (on_process) on_process(process_count);
  }
  // A fixed value in place of a real clock, so whatever is seeded from it repeats from run to run.
  // A test can change `seed` to get another sequence.
  std::uint64_t ClockSeed() override { return seed; }

  std::uint64_t seed = 12345;
  long long virtual_time_ms = 0;
  int process_count = 0;
  std::vector<int> sleeps;
  std::function<void(int)> on_process;
};

// A file system over real folders chosen by the test (std::filesystem only),
// which records every deletion and every file created.
class FakeFileSystem : public FileSystem {
 public:
  // `temp` and `windows` are existing folders; TempFolder() gives `temp`
  // with a trailing separator.
  FakeFileSystem(std::filesystem::path temp, std::filesystem::path windows)
      : temp_(std::move(temp)), windows_(std::move(windows)) {}

  std::unique_ptr<InputFile> OpenRead(const std::string& path) override {
    auto f = std::make_unique<In>(path);
    // A file stream does not throw by default when opening fails, so its state is tested and
    // turned into a FileError.
    if (!f->stream) throw FileError("cannot open " + path);
    return f;
  }
  std::unique_ptr<OutputFile> CreateReplacing(const std::string& path) override {
    // Only the last path component is compared: "a.bmp" in the set blocks that name in whatever
    // folder it is created.
    if (fail_create.count(std::filesystem::path(path).filename().string()))
      throw FileError("cannot create " + path);
    auto f = std::make_unique<Out>(path);
    if (!f->stream) throw FileError("cannot create " + path);
    // Reached only after the file was opened, so refused and failed creations are not listed.
    created.push_back(path);
    return f;
  }
  void DeleteIfExists(const std::string& path) override {
    // Recorded before the attempt, so the list also holds paths that did not exist. The error code
    // overload keeps a failed removal from throwing.
    deleted.push_back(path);
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  std::string TempFolder() override {
    // Joining with an empty name adds the separator: a folder "/tmp/x" is returned as "/tmp/x/".
    return (temp_ / "").string();
  }
  std::string WindowsFolder() override { return windows_.string(); }

  // Names (file name only) whose creation fails, to test error paths.
  std::set<std::string> fail_create;
  std::vector<std::string> created;
  std::vector<std::string> deleted;

 private:
  struct In : InputFile {
    explicit In(const std::string& path) : stream(path, std::ios::binary) {
      if (stream) {
        stream.seekg(0, std::ios::end);
        // Measured once at opening by going to the end and back. Later growth of the file is not
        // seen by Size or by the range check in Seek.
        size = static_cast<std::int64_t>(stream.tellg());
        stream.seekg(0);
      }
    }
    std::int64_t Size() override { return size; }
    void Seek(std::int64_t position) override {
      // A position equal to the size is accepted, so seeking to the very end works and a following
      // read of one byte or more fails.
      if (position < 0 || position > size) throw FileError("seek outside the file");
      // A read that ran past the end leaves the stream in a failed state, in which seekg would do
      // nothing, so the state is reset first.
      stream.clear();
      stream.seekg(position);
    }
    void Read(std::span<std::uint8_t> into) override {
      stream.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
      // A short read counts as a failure; the caller gets the whole span filled or an exception.
      if (static_cast<std::size_t>(stream.gcount()) != into.size()) throw FileError("read past the end");
    }
    void Close() override { stream.close(); }
    std::ifstream stream;
    std::int64_t size = 0;
  };
  struct Out : OutputFile {
    explicit Out(const std::string& path) : stream(path, std::ios::binary | std::ios::trunc) {}
    void Write(std::span<const std::uint8_t> bytes) override {
      stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      if (!stream) throw FileError("write failed");
    }
    void Close() override {
      stream.close();
      // Buffered bytes may reach the disk only at closing, so a write error can first show up
      // here.
      if (stream.fail()) throw FileError("close failed");
    }
    std::ofstream stream;
  };
  std::filesystem::path temp_;
  std::filesystem::path windows_;
};

// A whole platform. Every service records what the core asked of it in
// public members; `log` keeps one line per system-level call, in order, so
// tests can check sequences across services.
class FakePlatform : public Platform, public MessagePump {
 public:
  // The registry and the file system are kept by reference and must outlive the platform. The
  // parts receive *this while it is still being built, which works because their constructors just
  // store the reference.
  FakePlatform(settings::Registry& registry, FileSystem& files, int screen_width = 800,
               int screen_height = 600)
      : registry_(registry),
        files_(files),
        window_(*this),
        image_(screen_width, screen_height),
        video_(*this),
        slide_timer_(*this, "Timer", 5000),
        demo_timer_(*this, "tmrPreviewTrans", 200),
        media_(*this),
        shell_(*this),
        saver_(*this),
        about_(*this) {
    shell_.screen_width = screen_width;
    shell_.screen_height = screen_height;
    // Window and screen start at the same size, with no border between client and outer size. A
    // test that needs a smaller window or a frame changes these fields afterwards.
    window_.client_width = window_.width = screen_width;
    window_.client_height = window_.height = screen_height;
  }

  // --- Platform
  void SetEvents(PlatformEvents* events) override { events_ = events; }
  CommandLine& Command() override { return command_; }
  Application& App() override { return app_; }
  MainWindow& Window() override { return window_; }
  ImageControl& Image() override { return image_; }
  VideoPanel& Video() override { return video_; }
  Timer& SlideTimer() override { return slide_timer_; }
  Timer& DemoTimer() override { return demo_timer_; }
  // The platform is its own pump, so the core's sleeps, the timers and Advance share one clock.
  MessagePump& Pump() override { return *this; }
  MediaPlayer& Media() override { return media_; }
  Shell& System() override { return shell_; }
  SaverSystem& Saver() override { return saver_; }
  ConfigPanel& Panel() override { return panel_; }
  AboutBox& About() override { return about_; }
  settings::Registry& Registry() override { return registry_; }
  FileSystem& Files() override { return files_; }

  // --- MessagePump: sleeping moves the virtual clock without delivering
  // anything; processing delivers what is queued, then due timer ticks.
  void Sleep(int milliseconds) override { now_ms += std::max(0, milliseconds); }
  void ProcessMessages() override {
    ++process_count;
    // The hook runs before delivery, so input it posts arrives within the same call. Anything a
    // timer handler queues afterwards waits for the next processing point.
    if (on_process) on_process(process_count);
    DeliverQueued();
    FireDueTimers();
  }
  std::uint64_t ClockSeed() override { return clock_seed; }

  // --- What tests do
  void PostInput(const InputMessage& m) { queue_.push_back(m); }
  void PostKey(std::uintptr_t vk) {
    PostInput({msg::kKeyDown, vk, 0});
  }
  void PostMouseMove(int x, int y) { PostInput({msg::kMouseMove, 0, msg::MousePos(x, y)}); }
  void PostClose() { queue_.push_back(CloseRequest{}); }
  void PostPanel(PanelCommand c) { queue_.push_back(c); }
  // The running play ends with `result` (delivered at the next processing
  // point). Nothing happens when no play is running.
  void CompleteMedia(MediaResult result = MediaResult::Successful) {
    if (!media_.playing) return;
    // Playing ends at once though the result arrives later, so a second call before delivery
    // queues nothing more.
    media_.playing = false;
    queue_.push_back(result);
  }
  // Runs the message loop for `ms` of virtual time: delivers what is
  // queued, then every timer tick that falls due, in time order.
  void Advance(long long ms) {
    // The end is fixed before anything runs. With the slide timer at 5000 ms started at time 0,
    // Advance(12000) gives ticks at 5000 and 10000 and leaves the clock at 12000.
    const long long end = now_ms + ms;
    DeliverQueued();
    while (!app_.terminated) {
      const long long due = NextDue();
      // A negative value means neither timer is running. A tick due exactly at `end` still fires.
      if (due < 0 || due > end) break;
      // A handler may have slept past the due time, and the clock must not run backwards.
      now_ms = std::max(now_ms, due);
      FireDueTimers();
      DeliverQueued();
    }
    // Covers the rest of the span after the last tick, and after termination too. If handlers
    // slept beyond `end`, the later time stays.
    if (now_ms < end) now_ms = end;
  }
  // Delivers what is queued without moving the clock.
  void Pump0() { DeliverQueued(); }

  long long now_ms = 0;
  int process_count = 0;
  std::uint64_t clock_seed = 4242;
  std::function<void(int)> on_process;
  std::vector<std::string> log;

  // ------------------------------------------------------------------ parts
  struct FakeCommandLine : CommandLine {
    std::vector<std::string> Arguments() override { return args; }
    std::string ExecutablePath() override { return exe; }
    std::vector<std::string> args;
    std::string exe;
  };

  struct Box {
    std::string text, caption;
    MessageIcon icon;
  };
  struct FakeApplication : Application {
    void SetTitle(const std::string& t) override { title = t; }
    std::string Title() override { return title; }
    // Sets a flag and nothing else. Advance and the timers stop on it, while items already queued
    // are still delivered when the queue is next processed.
    void Terminate() override { terminated = true; }
    bool Terminated() override { return terminated; }
    void SetHiddenWindowExStyle(std::uint32_t s) override { ex_style = s; }
    // Looked at when input is delivered, not when it is posted, so turning it on lets through
    // messages that are already waiting.
    void SetInputWatch(bool on) override { input_watch = on; }
    void MessageBox(const std::string& text, const std::string& caption, MessageIcon icon) override {
      boxes.push_back({text, caption, icon});
    }
    std::string title = "Screen Saver";
    bool terminated = false;
    std::uint32_t ex_style = 0;
    bool input_watch = false;
    std::vector<Box> boxes;
  };

  struct FakeWindow : MainWindow {
    explicit FakeWindow(FakePlatform& p) : p_(p) {}
    // The window, the video panel and the about box each give a different fixed handle, so a
    // recorded owner or parent shows which one was passed.
    WindowHandle Handle() override { return 0x1000; }
    int ClientWidth() override { return client_width; }
    int ClientHeight() override { return client_height; }
    int Width() override { return width; }
    int Height() override { return height; }
    void SetColor(gfx::ColorRef c) override { colour = c; }
    void SetCaption(const std::string& c) override { caption = c; }
    void Show() override {
      visible = true;
      p_.log.push_back("window.show");
    }
    void Hide() override {
      visible = false;
      p_.log.push_back("window.hide");
    }
    void Destroy() override {
      destroyed = true;
      p_.log.push_back("window.destroy");
    }
    void DrawImageText(int x, int y, const std::string& text) override {
      texts.push_back({x, y, text});
      p_.log.push_back("text " + text);
    }
    struct Text {
      int x, y;
      std::string text;
    };
    // Client and outer sizes are separate fields, so a test can give the window a frame and check
    // which of the two the core uses.
    int client_width = 0, client_height = 0, width = 0, height = 0;
    gfx::ColorRef colour = 0;
    std::string caption = "Screen Saver";
    bool visible = false, destroyed = false;
    std::vector<Text> texts;

   private:
    FakePlatform& p_;
  };

  struct FakeVideoPanel : VideoPanel {
    explicit FakeVideoPanel(FakePlatform& p) : p_(p) {}
    WindowHandle Handle() override { return 0x2000; }
    void SetEnabled(bool e) override { enabled = e; }
    // Takes a position and a size but stores edges: (10, 20, 100, 50) becomes {10, 20, 110, 70}.
    void SetBounds(int l, int t, int w, int h) override { bounds = {l, t, l + w, t + h}; }
    // Has the same size as the bounds but starts at 0, 0, since client coordinates do not depend
    // on where the panel lies.
    gfx::Rect ClientRect() override { return {0, 0, bounds.Width(), bounds.Height()}; }
    void Show() override {
      visible = true;
      p_.log.push_back("panel.show");
    }
    void Hide() override {
      visible = false;
      p_.log.push_back("panel.hide");
    }
    bool enabled = true, visible = false;
    gfx::Rect bounds{0, 0, 100, 100};

   private:
    FakePlatform& p_;
  };

  struct FakeTimer : Timer {
    FakeTimer(FakePlatform& p, std::string name, int initial) : p_(p), name_(std::move(name)), interval(initial) {}
    void SetInterval(int ms) override {
      interval = ms;
      // Changing the interval of a running timer begins a new period from now, even if the value
      // is the same. A stopped timer gets its start time when it is enabled.
      if (enabled) started_at = p_.now_ms;
    }
    int Interval() override { return interval; }
    void SetEnabled(bool e) override {
      // Enabling a timer that already runs does not restart its period.
      if (e && !enabled) started_at = p_.now_ms;
      enabled = e;
    }
    bool Enabled() override { return enabled; }
    // Started at 3000 with an interval of 200, the timer is due at 3200. -1 stands for no tick:
    // the timer is stopped or its interval is not positive.
    long long Due() const { return enabled && interval > 0 ? started_at + interval : -1; }
    FakePlatform& p_;
    std::string name_;
    int interval;
    bool enabled = false;
    long long started_at = 0;
    int ticks = 0;
  };

  // Models one device whose results arrive later through the platform's queue. Play, Close and
  // CompleteMedia change the state at once and queue a result; the core hears of it at the next
  // delivery.
  struct FakeMedia : MediaPlayer {
    explicit FakeMedia(FakePlatform& p) : p_(p) {}
    void SetNotify(bool n) override { notify = n; }
    void Close() override {
      // Remembered because `open` is cleared before the end of the method, where the notification
      // for the close itself is decided.
      const bool had = open;
      if (open) p_.log.push_back("media.close " + file_name);
      open = false;
      if (playing) {
        playing = false;
        // Queued ahead of the close's own result, so a close with notification during a play
        // delivers Aborted first and Successful second.
        if (play_notify) p_.queue_.push_back(MediaResult::Aborted);
      }
      if (had && notify) p_.queue_.push_back(MediaResult::Successful);
      notify = false;
    }
    bool IsOpen() override { return open; }
    void SetFileName(const std::string& f) override { file_name = f; }
    std::string FileName() override { return file_name; }
    void Open() override {
      p_.log.push_back("media.open " + file_name);
      const auto name = std::filesystem::path(file_name).filename().string();
      // Throws after the log line but before any state changes, so a failed attempt is visible in
      // the log and IsOpen keeps its earlier answer.
      if (fail_open.count(name) || !std::filesystem::exists(file_name))
        throw MediaError("cannot open " + file_name);
      open = true;
      natural = {0, 0, 0, 0};
      // A fake video file starts with "VIDEO <width> <height>".
      std::ifstream in(file_name, std::ios::binary);
      std::string tag;
      int w = 0, h = 0;
      // A file starting "VIDEO 320 240" gets the rectangle {0, 0, 320, 240}. Other content leaves
      // it empty, as for a file without a picture.
      if (in >> tag >> w >> h && tag == "VIDEO") natural = {0, 0, w, h};
      // Opening resets the display rectangle, so a SetDisplayRect made before Open is lost.
      display_rect = natural;
      notify = false;
    }
    void SetDisplayWindow(WindowHandle w) override { display_window = w; }
    gfx::Rect DisplayRect() override { return display_rect; }
    void SetDisplayRect(const gfx::Rect& r) override { display_rect = r; }
    void Play() override {
      if (!open) throw MediaError("nothing open");
      p_.log.push_back("media.play " + file_name);
      played.push_back(file_name);
      // Starting again during a play ends the earlier one with Superseded. `playing` stays true,
      // now for the new play, which can still be completed or aborted.
      if (playing && play_notify) p_.queue_.push_back(MediaResult::Superseded);
      playing = true;
      play_notify = true;
      notify = false;
    }
    MediaResult NotifyValue() override { return notify_value; }

    // `notify` is a request for the next command and is cleared by Open, Play and Close.
    // `play_notify` belongs to a started play and decides whether closing it queues Aborted.
    bool notify = false, open = false, playing = false, play_notify = false;
    std::string file_name;
    WindowHandle display_window = 0;
    gfx::Rect natural, display_rect;
    MediaResult notify_value = MediaResult::Successful;
    std::set<std::string> fail_open;  // file names (no folder) that do not open
    std::vector<std::string> played;  // full paths, in order

   private:
    FakePlatform& p_;
  };

  struct FakeShell : Shell {
    explicit FakeShell(FakePlatform& p) : p_(p) {}
    void OpenDefault(const std::string& target, WindowHandle owner) override {
      opened.push_back({target, owner});
      p_.log.push_back("shell.open " + target);
    }
    int ScreenWidth() override { return screen_width; }
    int ScreenHeight() override { return screen_height; }
    void CaptureDesktop(gfx::Bitmap& into) override {
      ++captures;
      // Copies a screen-sized area of `desktop`, so a test fills that bitmap beforehand with what
      // the capture should show.
      gfx::Canvas(into).Copy(0, 0, desktop, {0, 0, screen_width, screen_height});
    }
    void ApplyDesktopWallpaper() override {
      ++wallpaper_applied;
      p_.log.push_back("wallpaper.apply");
    }
    void CopyFile(const std::string& from, const std::string& to) override {
      // With an error code the copy does not throw, and the pair is recorded whether or not it
      // succeeded. A test that cares about the result looks at the target file.
      std::error_code ec;
      std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
      copies.push_back({from, to});
    }
    void SetTaskbarVisible(bool v) override { p_.log.push_back(v ? "taskbar.show" : "taskbar.hide"); }
    std::vector<std::pair<std::string, WindowHandle>> opened;
    std::vector<std::pair<std::string, std::string>> copies;
    int screen_width = 0, screen_height = 0;
    gfx::Bitmap desktop;  // what CaptureDesktop copies
    int captures = 0, wallpaper_applied = 0;

   private:
    FakePlatform& p_;
  };

  struct FakeSaver : SaverSystem {
    explicit FakeSaver(FakePlatform& p) : p_(p) {}
    void HideWindowWithCaption(const std::string& c) override { p_.log.push_back("hide-caption " + c); }
    void SetScreenSaverRunning(bool r) override {
      p_.log.push_back(r ? "saver-running 1" : "saver-running 0");
    }
    void ShowCursor(bool s) override {
      // A counter rather than a flag, like the one Windows keeps: two hides need two shows to get
      // back to 0.
      cursor_count += s ? 1 : -1;
      p_.log.push_back(s ? "cursor.show" : "cursor.hide");
    }
    gfx::Point CursorPos() override { return cursor; }
    void PrepareFullScreen(bool m, bool b, bool t) override {
      // A flag that is set shows as its letter, one that is not as a dash: true, false, true is
      // logged as "fullscreen M-T".
      p_.log.push_back(std::string("fullscreen ") + (m ? "M" : "-") + (b ? "B" : "-") + (t ? "T" : "-"));
    }
    void HookWindowProc() override { p_.log.push_back("hook-proc"); }
    void UnhookWindowProc() override { p_.log.push_back("unhook-proc"); }
    void EmbedPreview(WindowHandle parent, bool s) override {
      p_.log.push_back("embed " + std::to_string(parent) + (s ? " screen" : ""));
    }
    void ShowConfigDialog() override { p_.log.push_back("config-dialog"); }
    void SetDisplayPropertiesEnabled(bool e, bool f) override {
      p_.log.push_back(std::string("display-properties ") + (e ? "on" : "off") + (f ? " front" : ""));
    }
    void MinimizeWindow() override { p_.log.push_back("minimize"); }
    bool ChangePassword(WindowHandle parent) override {
      p_.log.push_back("change-password " + std::to_string(parent));
      return true;
    }
    WindowHandle ForegroundWindow() override { return 0x1000; }
    PasswordCheck VerifyScreenSavePassword(WindowHandle owner) override {
      p_.log.push_back("verify-password " + std::to_string(owner));
      // Runs before an answer is taken, so the hook can still push the answer for this very call,
      // or post input as if it came while the prompt was up.
      if (on_verify) on_verify();
      if (answers.empty()) return PasswordCheck::Accepted;
      auto a = answers.front();
      answers.pop_front();
      return a;
    }
    int cursor_count = 0;  // ShowCursor's counter, 0 at start
    gfx::Point cursor{400, 300};
    std::deque<PasswordCheck> answers;  // next results; Accepted when empty
    std::function<void()> on_verify;

   private:
    FakePlatform& p_;
  };

  struct FakePanel : ConfigPanel {
    FakePanel() : demo(119, 95) {}
    // The controls keep their own limits, as the real ones do.
    void SetSeconds(int s) override { seconds = std::clamp(s, 1, 60); }
    int Seconds() override { return seconds; }
    // An index outside 0..2 becomes -1, the value for no selection, instead of being moved to the
    // nearest valid one.
    void SetImageOrder(int i) override { image_order = (i >= 0 && i <= 2) ? i : -1; }
    int ImageOrder() override { return image_order; }
    void SetDisplayMode(int i) override { display_mode = (i >= 0 && i <= 2) ? i : -1; }
    int DisplayMode() override { return display_mode; }
    void SetDesktopStart(bool c) override { desktop = c; }
    bool DesktopStart() override { return desktop; }
    // Here the nearest limit is taken: 0 becomes 1 and 12 becomes 10.
    void SetEffectSpeed(int p) override { speed = std::clamp(p, 1, 10); }
    int EffectSpeed() override { return speed; }
    void SetEffectNames(const std::vector<std::string>& n) override { names = n; }
    void SetEffectChecks(const std::vector<bool>& c) override { checks = c; }
    std::vector<bool> EffectChecks() override { return checks; }
    int SelectedEffect() override { return selected; }
    void SetLoop(bool c) override { loop = c; }
    bool Loop() override { return loop; }
    void SetShuffle(bool c) override { shuffle = c; }
    bool Shuffle() override { return shuffle; }
    void SetMute(bool c) override { mute = c; }
    bool Mute() override { return mute; }
    void SetWebsiteVisible(bool v) override { website_visible = v; }
    ImageControl& DemoImage() override { return demo; }

    // The state before the core fills the panel. A test that plays the user writes these fields
    // directly, which bypasses the limits in the setters.
    int seconds = 5, image_order = 0, display_mode = 0, speed = 4, selected = -1;
    bool desktop = false, loop = true, shuffle = false, mute = false, website_visible = true;
    std::vector<std::string> names;
    std::vector<bool> checks;
    FakeImageControl demo;
  };

  struct FakeAbout : AboutBox {
    explicit FakeAbout(FakePlatform& p) : p_(p) {}
    void SetTitleCaption(const std::string& c) override { title = c; }
    void SetTextCaption(const std::string& c) override { text = c; }
    void SetLinkCaption(const std::string& c) override { link = c; }
    void SetLinkVisible(bool v) override { link_visible = v; }
    WindowHandle Handle() override { return 0x3000; }
    void ShowModal() override {
      ++shown;
      p_.log.push_back("about.modal");
      // Stands for the time the box is open. The call returns as soon as the hook does, or at once
      // when there is none.
      if (on_modal) on_modal();
    }
    std::string title = "Screen Saver", text = "Created by Unknown Author",
                link = "Created with Glimmerset 2";
    bool link_visible = true;
    int shown = 0;
    std::function<void()> on_modal;  // runs while the window is up

   private:
    FakePlatform& p_;
  };

  // These give the concrete types, so tests can read records and set fields that the interfaces
  // returned by the Platform methods do not offer.
  FakeCommandLine& command() { return command_; }
  FakeApplication& app() { return app_; }
  FakeWindow& window() { return window_; }
  FakeImageControl& image() { return image_; }
  FakeVideoPanel& video() { return video_; }
  FakeTimer& slide_timer() { return slide_timer_; }
  FakeTimer& demo_timer() { return demo_timer_; }
  FakeMedia& media() { return media_; }
  FakeShell& shell() { return shell_; }
  FakeSaver& saver() { return saver_; }
  FakePanel& panel() { return panel_; }
  FakeAbout& about() { return about_; }
  PlatformEvents* events() { return events_; }

 private:
  // Carries no data; its type alone marks the entry in the variant as a request to close.
  struct CloseRequest {};
  using Queued = std::variant<InputMessage, MediaResult, PanelCommand, CloseRequest>;

  void DeliverQueued() {
    // Runs until the queue is empty, so items posted by a handler are delivered in the same pass.
    // With no event receiver the items are kept.
    while (!queue_.empty() && events_) {
      Queued q = queue_.front();
      // Removed before its handler runs, so a handler that processes messages itself goes on with
      // the next item and does not get this one twice.
      queue_.pop_front();
      if (auto* m = std::get_if<InputMessage>(&q)) {
        // Input that arrives while the watch is off is dropped, not kept for later.
        if (app_.input_watch) events_->OnInputMessage(*m);
      } else if (auto* r = std::get_if<MediaResult>(&q)) {
        // Stored before the event, so a handler that asks the player for NotifyValue gets the
        // result it is being told about.
        media_.notify_value = *r;
        events_->OnMediaNotify(*r);
      } else if (auto* c = std::get_if<PanelCommand>(&q)) {
        events_->OnPanelCommand(*c);
      } else {
        events_->OnCloseRequested();
      }
    }
  }
  long long NextDue() const {
    long long a = slide_timer_.Due(), b = demo_timer_.Due();
    // A stopped timer must not win the comparison with its -1. When both are stopped this returns
    // -1.
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
  }
  // A window timer posts at most one tick per period and restarts its
  // period when the tick is taken.
  void FireDueTimers() {
    if (!events_ || app_.terminated) return;
    // When both are due at the same time, the slide timer goes first.
    for (FakeTimer* t : {&slide_timer_, &demo_timer_}) {
      const long long due = t->Due();
      if (due >= 0 && due <= now_ms) {
        // The new period counts from now, not from the missed due time: a 5000 ms timer started at
        // 0 and looked at after a sleep to 12000 ticks once and is next due at 17000. It is set
        // before the handler, so a change the handler makes to the timer stands.
        t->started_at = now_ms;
        ++t->ticks;
        // Slide ticks alone go to the log; demo ticks are seen through the timer's own counter.
        if (t == &slide_timer_) {
          log.push_back("tick");
          events_->OnSlideTimer();
        } else {
          events_->OnDemoTimer();
        }
      }
    }
  }

  settings::Registry& registry_;
  FileSystem& files_;
  PlatformEvents* events_ = nullptr;
  FakeCommandLine command_;
  FakeApplication app_;
  FakeWindow window_;
  FakeImageControl image_;
  FakeVideoPanel video_;
  FakeTimer slide_timer_;
  FakeTimer demo_timer_;
  FakeMedia media_;
  FakeShell shell_;
  FakeSaver saver_;
  FakePanel panel_;
  FakeAbout about_;
  std::deque<Queued> queue_;
};

}  // namespace gs::platform

/*
 * Stores what the core sets in public members, from which both the core's getters and the tests
 * read. Plain setters leave no trace in the log; showing, hiding, destroying and drawing text do,
 * so the window and the panel hold a reference to the loop, which must outlive them. Nothing here
 * acts on the flags: the platform reads the application's to decide what it delivers.
 */
#pragma once
// The command line, the application object, the main window and the video
// panel, each recording what the core set.
#include <string>
#include <vector>

#include "support/fake_loop.h"

namespace gs::platform {

// Both members are empty until a test fills them, which it must do before the core asks.
struct FakeCommandLine : CommandLine {
  std::vector<std::string> Arguments() override { return args; }
  std::string ExecutablePath() override { return exe; }
  std::vector<std::string> args;
  std::string exe;
};

// One MessageBox call, kept in the order the calls were made.
struct Box {
  std::string text, caption;
  MessageIcon icon;
};

struct FakeApplication : Application {
  void SetTitle(const std::string& t) override { title = t; }
  std::string Title() override { return title; }
  // Only sets the flag. The platform then fires no more timers, but queued messages are still
  // delivered.
  void Terminate() override { terminated = true; }
  bool Terminated() override { return terminated; }
  void SetHiddenWindowExStyle(std::uint32_t s) override { ex_style = s; }
  // Off at the start: input a test posts is dropped at delivery until the core turns this on.
  void SetInputWatch(bool on) override { input_watch = on; }
  void MessageBox(const std::string& text, const std::string& caption, MessageIcon icon) override {
    // Returns at once, as if the user had dismissed the box.
    boxes.push_back({text, caption, icon});
  }
  std::string title = "Screen Saver";
  bool terminated = false;
  std::uint32_t ex_style = 0;
  bool input_watch = false;
  std::vector<Box> boxes;
};

struct FakeWindow : MainWindow {
  explicit FakeWindow(FakeLoop& loop) : loop_(loop) {}
  // The same number as FakeSaver's ForegroundWindow, so the main window counts as the one in
  // front.
  WindowHandle Handle() override { return 0x1000; }
  int ClientWidth() override { return client_width; }
  int ClientHeight() override { return client_height; }
  int Width() override { return width; }
  int Height() override { return height; }
  void SetColor(gfx::ColorRef c) override { colour = c; }
  void SetCaption(const std::string& c) override { caption = c; }
  void Show() override;
  void Hide() override;
  void Destroy() override;
  void DrawImageText(int x, int y, const std::string& text) override;

  struct Text {
    int x, y;
    std::string text;
  };
  // Zero until FakePlatform sets them to the screen's size. Client and outer sizes are equal
  // there, as for a window without a frame.
  int client_width = 0, client_height = 0, width = 0, height = 0;
  gfx::ColorRef colour = 0;
  std::string caption = "Screen Saver";
  bool visible = false, destroyed = false;
  std::vector<Text> texts;

 private:
  FakeLoop& loop_;
};

struct FakeVideoPanel : VideoPanel {
  explicit FakeVideoPanel(FakeLoop& loop) : loop_(loop) {}
  WindowHandle Handle() override { return 0x2000; }
  void SetEnabled(bool e) override { enabled = e; }
  // Turns a size into edges: SetBounds(10, 20, 300, 200) stores {10, 20, 310, 220}, and ClientRect
  // then gives {0, 0, 300, 200}.
  void SetBounds(int l, int t, int w, int h) override { bounds = {l, t, l + w, t + h}; }
  gfx::Rect ClientRect() override { return {0, 0, bounds.Width(), bounds.Height()}; }
  void Show() override;
  void Hide() override;

  // The panel starts enabled but hidden, and the two flags change independently.
  bool enabled = true, visible = false;
  gfx::Rect bounds{0, 0, 100, 100};

 private:
  FakeLoop& loop_;
};

}  // namespace gs::platform

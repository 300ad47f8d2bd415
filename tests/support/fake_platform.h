#pragma once
// A whole platform that runs a session without a screen: time is virtual and
// moves only when a test advances it or the core sleeps; input, media
// completions and close requests are queued by the test and delivered at the
// next message-processing point, as a real message loop would; everything
// the core drew, opened, wrote and deleted stays readable in the services'
// public members.
#include <cstdint>
#include <string>

#include "support/fake_files.h"
#include "support/fake_image.h"
#include "support/fake_loop.h"
#include "support/fake_media.h"
#include "support/fake_panel.h"
#include "support/fake_shell.h"
#include "support/fake_window.h"

namespace gs::platform {

class FakePlatform : public Platform, public MessagePump, public FakeLoop {
 public:
  FakePlatform(platform::Registry& registry, FileSystem& files, int screen_width = 800, int screen_height = 600);

  // --- Platform
  void SetEvents(PlatformEvents* events) override { events_ = events; }
  CommandLine& Command() override { return command_; }
  Application& App() override { return app_; }
  MainWindow& Window() override { return window_; }
  ImageControl& Image() override { return image_; }
  VideoPanel& Video() override { return video_; }
  Timer& SlideTimer() override { return slide_timer_; }
  Timer& DemoTimer() override { return demo_timer_; }
  MessagePump& Pump() override { return *this; }
  MediaPlayer& Media() override { return media_; }
  Shell& System() override { return shell_; }
  SaverSystem& Saver() override { return saver_; }
  ConfigPanel& Panel() override { return panel_; }
  AboutBox& About() override { return about_; }
  platform::Registry& Registry() override { return registry_; }
  FileSystem& Files() override { return files_; }

  // --- MessagePump: sleeping moves the virtual clock without delivering
  // anything; processing delivers what is queued, then due timer ticks.
  void Sleep(int milliseconds) override;
  void ProcessMessages() override;
  std::uint64_t ClockSeed() override { return clock_seed; }

  // --- What tests do
  void PostInput(const InputMessage& m) { Post(m); }
  void PostKey(std::uintptr_t vk) { PostInput({msg::kKeyDown, vk, 0}); }
  void PostMouseMove(int x, int y) { PostInput({msg::kMouseMove, 0, msg::MousePos(x, y)}); }
  void PostClose() { Post(CloseRequest{}); }
  void PostPanel(PanelCommand c) { Post(c); }
  // The running play ends with `result` (delivered at the next processing
  // point). Nothing happens when no play is running.
  void CompleteMedia(MediaResult result = MediaResult::Successful);
  // Runs the message loop for `ms` of virtual time: delivers what is
  // queued, then every timer tick that falls due, in time order.
  void Advance(long long ms);
  // Delivers what is queued without moving the clock.
  void Pump0() { DeliverQueued(); }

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
  void DeliverQueued();
  long long NextDue() const;
  void FireDueTimers();

  platform::Registry& registry_;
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
};

}  // namespace gs::platform

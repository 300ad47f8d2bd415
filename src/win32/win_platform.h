#pragma once
// The platform over Win32: builds one object per service, wires the few
// references they need of each other, and hands them to the core.
#include <windows.h>

#include <memory>

#include "platform/files.h"
#include "platform/platform.h"
#include "win32/about_window.h"
#include "win32/application.h"
#include "win32/command_line_win.h"
#include "win32/config_dialog.h"
#include "win32/event_slot.h"
#include "win32/media_mci.h"
#include "win32/message_loop.h"
#include "win32/metafile.h"
#include "win32/registry_win.h"
#include "win32/saver_system.h"
#include "win32/shell.h"
#include "win32/window.h"

namespace gs::win32 {

class WinPlatform final : public platform::Platform {
 public:
  explicit WinPlatform(HINSTANCE instance);
  ~WinPlatform() override;
  WinPlatform(const WinPlatform&) = delete;
  WinPlatform& operator=(const WinPlatform&) = delete;

  // Runs the message loop until the application is asked to end.
  void Run() { loop_.Run(); }

  void SetEvents(platform::PlatformEvents* events) override { events_.Set(events); }
  platform::CommandLine& Command() override { return command_; }
  platform::Application& App() override { return app_; }
  platform::MainWindow& Window() override { return window_; }
  platform::ImageControl& Image() override { return window_.Image(); }
  platform::VideoPanel& Video() override { return window_.Video(); }
  platform::Timer& SlideTimer() override { return loop_.SlideTimer(); }
  platform::Timer& DemoTimer() override { return loop_.DemoTimer(); }
  platform::MessagePump& Pump() override { return loop_; }
  platform::MediaPlayer& Media() override { return media_; }
  platform::Shell& System() override { return shell_; }
  platform::SaverSystem& Saver() override { return saver_; }
  platform::ConfigPanel& Panel() override { return *config_; }
  platform::AboutBox& About() override { return *about_; }
  platform::Registry& Registry() override { return registry_; }
  platform::FileSystem& Files() override { return *files_; }
  // GDI plays a metafile at its own size; fitting scales the bitmap.
  imaging::MetafileHook Metafiles() override {
    return [](std::string_view extension, std::span<const std::uint8_t> bytes, imaging::ShownSize) {
      return DecodeMetafile(extension, bytes);
    };
  }

 private:
  // Declared in the order of making: each is made after what it refers to.
  EventSlot events_;
  std::unique_ptr<platform::FileSystem> files_;
  WinRegistry registry_;
  WinCommandLine command_;
  WinShell shell_;
  WinMessageLoop loop_{events_};
  WinApplication app_;
  WinMainWindow window_;
  std::unique_ptr<WinConfigPanel> config_;
  MciPlayer media_{events_};
  std::unique_ptr<WinAboutBox> about_;
  WinSaverSystem saver_;
};

}  // namespace gs::win32

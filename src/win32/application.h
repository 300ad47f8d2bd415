#pragma once
// The application: its hidden top-level window (the owner of the main
// window, whose title is the one the taskbar knows), its end, and its
// message boxes. The end itself is the message loop's.
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "win32/message_loop.h"

namespace gs::win32 {

class WinApplication : public platform::Application {
 public:
  WinApplication(HINSTANCE instance, WinMessageLoop& loop);
  ~WinApplication() override;
  WinApplication(const WinApplication&) = delete;
  WinApplication& operator=(const WinApplication&) = delete;

  HWND Hwnd() const { return hwnd_; }
  void DestroyHidden();

  void SetTitle(const std::string& title) override;
  std::string Title() override { return title_; }
  void Terminate() override { loop_.Quit(); }
  bool Terminated() override { return loop_.Ended(); }
  void SetHiddenWindowExStyle(std::uint32_t ex_style) override;
  void SetInputWatch(bool installed) override { loop_.SetInputWatch(installed); }
  void MessageBox(const std::string& text, const std::string& caption, platform::MessageIcon icon) override;

 private:
  WinMessageLoop& loop_;
  std::string title_ = "Screen Saver";
  HWND hwnd_ = nullptr;
};

}  // namespace gs::win32

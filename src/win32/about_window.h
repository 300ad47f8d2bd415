#pragma once
// The About window, from the resource script: the show's title, its text,
// and a link, shown modally over the main window.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "win32/dpi.h"
#include "win32/event_slot.h"
#include "win32/message_loop.h"

namespace gs::win32 {

class WinAboutBox : public platform::AboutBox {
 public:
  WinAboutBox(HINSTANCE instance, EventSlot& events, WinMessageLoop& loop)
      : instance_(instance), events_(events), loop_(loop) {}
  ~WinAboutBox() override;
  WinAboutBox(const WinAboutBox&) = delete;
  WinAboutBox& operator=(const WinAboutBox&) = delete;

  // The dialog itself is made on first use: a hidden window owned by the
  // main window would keep that window from being made topmost (owned
  // windows are kept above their owner, and wine then leaves the owner out
  // of the topmost band).
  void Create(HWND owner) { owner_ = owner; }
  void SetTitleCaption(const std::string& caption) override;
  void SetTextCaption(const std::string& caption) override;
  void SetLinkCaption(const std::string& caption) override;
  void SetLinkVisible(bool visible) override;
  platform::WindowHandle Handle() override { return reinterpret_cast<platform::WindowHandle>(Dialog()); }
  void ShowModal() override;

 private:
  static INT_PTR CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void FitToText(int id, int max_width);
  HWND Dialog();
  // Lays the window out for a monitor of `dpi`, its corner at the
  // suggested rectangle's.
  void ApplyDpi(UINT dpi, const RECT& suggested);
  void SetFonts();

  HINSTANCE instance_;
  EventSlot& events_;
  WinMessageLoop& loop_;
  HWND owner_ = nullptr;
  HWND dialog_ = nullptr;
  HFONT title_font_ = nullptr;
  HFONT link_font_ = nullptr;
  HFONT body_font_ = nullptr;
  UINT dpi_ = kDesignDpi;
  double design_width_ = 0;
  double design_height_ = 0;
  std::vector<DesignRect> layout_;
  bool done_ = false;
};

}  // namespace gs::win32

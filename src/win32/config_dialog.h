#pragma once
// CfgBox, the configuration panel (a child dialog of the main window with
// three pages), and the About window, both from the resource script.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "win32/win_platform.h"

namespace gs::win32 {

class WinConfigPanel : public platform::ConfigPanel {
 public:
  explicit WinConfigPanel(WinPlatform& p) : p_(p) {}
  ~WinConfigPanel() override;
  WinConfigPanel(const WinConfigPanel&) = delete;
  WinConfigPanel& operator=(const WinConfigPanel&) = delete;

  void Create(HWND parent);
  HWND Hwnd() const { return dialog_; }
  SIZE PixelSize() const;

  void SetSeconds(int seconds) override;
  int Seconds() override;
  void SetImageOrder(int index) override { SetCombo(images_, IDC_IMAGE_ORDER_ID, index); }
  int ImageOrder() override { return Combo(images_, IDC_IMAGE_ORDER_ID); }
  void SetDisplayMode(int index) override { SetCombo(images_, IDC_DISPLAY_MODE_ID, index); }
  int DisplayMode() override { return Combo(images_, IDC_DISPLAY_MODE_ID); }
  void SetDesktopStart(bool checked) override { SetCheck(images_, IDC_DESKTOP_ID, checked); }
  bool DesktopStart() override { return Check(images_, IDC_DESKTOP_ID); }
  void SetEffectSpeed(int position) override;
  int EffectSpeed() override;
  void SetEffectNames(const std::vector<std::string>& names) override;
  void SetEffectChecks(const std::vector<bool>& checks) override;
  std::vector<bool> EffectChecks() override;
  int SelectedEffect() override;
  void SetLoop(bool checked) override { SetCheck(sound_, IDC_LOOP_ID, checked); }
  bool Loop() override { return Check(sound_, IDC_LOOP_ID); }
  void SetShuffle(bool checked) override { SetCheck(sound_, IDC_SHUFFLE_ID, checked); }
  bool Shuffle() override { return Check(sound_, IDC_SHUFFLE_ID); }
  void SetMute(bool checked) override { SetCheck(sound_, IDC_MUTE_ID, checked); }
  bool Mute() override { return Check(sound_, IDC_MUTE_ID); }
  void SetWebsiteVisible(bool visible) override;
  platform::ImageControl& DemoImage() override { return demo_; }

 private:
  // The identifiers of resource.h, repeated as constants for the inline
  // accessors above.
  static constexpr int IDC_IMAGE_ORDER_ID = 1012;
  static constexpr int IDC_DESKTOP_ID = 1013;
  static constexpr int IDC_DISPLAY_MODE_ID = 1014;
  static constexpr int IDC_LOOP_ID = 1030;
  static constexpr int IDC_SHUFFLE_ID = 1031;
  static constexpr int IDC_MUTE_ID = 1032;

  static INT_PTR CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR Command(HWND page, WPARAM wparam, LPARAM lparam);
  INT_PTR Notify(const NMHDR& header);
  void ShowPage(int index);
  void NormaliseSeconds();
  void Send(platform::PanelCommand command);
  static void SetCombo(HWND page, int id, int index);
  static int Combo(HWND page, int id);
  static void SetCheck(HWND page, int id, bool checked);
  static bool Check(HWND page, int id);

  WinPlatform& p_;
  HWND dialog_ = nullptr;
  HWND images_ = nullptr;
  HWND effects_ = nullptr;
  HWND sound_ = nullptr;
  WinImageControl demo_;
  bool filling_ = false;
};

class WinAboutBox : public platform::AboutBox {
 public:
  explicit WinAboutBox(WinPlatform& p) : p_(p) {}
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

  WinPlatform& p_;
  HWND owner_ = nullptr;
  HWND dialog_ = nullptr;
  HFONT title_font_ = nullptr;
  HFONT link_font_ = nullptr;
  bool done_ = false;
};

}  // namespace gs::win32

#pragma once
// CfgBox, the configuration panel: a child dialog of the main window with
// three pages (images, effects, sound), made from the resource script.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "win32/dpi.h"
#include "win32/event_slot.h"
#include "win32/image_control.h"
#include "win32/resource.h"

namespace gs::win32 {

class WinConfigPanel : public platform::ConfigPanel {
 public:
  WinConfigPanel(HINSTANCE instance, EventSlot& events) : instance_(instance), events_(events) {}
  ~WinConfigPanel() override;
  WinConfigPanel(const WinConfigPanel&) = delete;
  WinConfigPanel& operator=(const WinConfigPanel&) = delete;

  void Create(HWND parent);
  HWND Hwnd() const { return dialog_; }
  SIZE PixelSize() const;
  // Lays the panel out afresh for a monitor of `dpi`: the template's
  // controls from their design rectangles, the font, and what the code
  // sizes itself. The panel's own size changes with it; its parent fits
  // itself to PixelSize afterwards.
  void ApplyDpi(UINT dpi);
  UINT Dpi() const { return dpi_; }

  void SetSeconds(int seconds) override;
  int Seconds() override;
  void SetImageOrder(int index) override { SetCombo(images_, IDC_IMAGE_ORDER, index); }
  int ImageOrder() override { return Combo(images_, IDC_IMAGE_ORDER); }
  void SetDisplayMode(int index) override { SetCombo(images_, IDC_DISPLAY_MODE, index); }
  int DisplayMode() override { return Combo(images_, IDC_DISPLAY_MODE); }
  void SetDesktopStart(bool checked) override { SetCheck(images_, IDC_DESKTOP, checked); }
  bool DesktopStart() override { return Check(images_, IDC_DESKTOP); }
  void SetEffectSpeed(int position) override;
  int EffectSpeed() override;
  void SetEffectNames(const std::vector<std::string>& names) override;
  void SetEffectChecks(const std::vector<bool>& checks) override;
  std::vector<bool> EffectChecks() override;
  int SelectedEffect() override;
  void SetLoop(bool checked) override { SetCheck(sound_, IDC_LOOP, checked); }
  bool Loop() override { return Check(sound_, IDC_LOOP); }
  void SetShuffle(bool checked) override { SetCheck(sound_, IDC_SHUFFLE, checked); }
  bool Shuffle() override { return Check(sound_, IDC_SHUFFLE); }
  void SetMute(bool checked) override { SetCheck(sound_, IDC_MUTE, checked); }
  bool Mute() override { return Check(sound_, IDC_MUTE); }
  void SetWebsiteVisible(bool visible) override;
  platform::ImageControl& DemoImage() override { return demo_; }

  // Called after the user changed a value in a control (not after a Set
  // call), where a program keeps the values elsewhere as they are edited;
  // the screen saver reads them all when its dialog closes and sets none.
  std::function<void()> edited;

 private:
  static INT_PTR CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR Command(HWND page, WPARAM wparam, LPARAM lparam);
  INT_PTR Notify(const NMHDR& header);
  void ShowPage(int index);
  void NormaliseSeconds();
  void Send(platform::PanelCommand command);
  void Edited();
  static void SetCombo(HWND page, int id, int index);
  static int Combo(HWND page, int id);
  static void SetCheck(HWND page, int id, bool checked);
  static bool Check(HWND page, int id);
  void RecordLayout();
  static BOOL CALLBACK RecordChild(HWND child, LPARAM lparam);
  void SizeCodeLaidParts();

  HINSTANCE instance_;
  EventSlot& events_;
  HWND dialog_ = nullptr;
  HWND images_ = nullptr;
  HWND effects_ = nullptr;
  HWND sound_ = nullptr;
  WinImageControl demo_;
  bool filling_ = false;
  UINT dpi_ = kDesignDpi;
  HFONT font_ = nullptr;
  DesignRect panel_design_;
  std::vector<DesignRect> layout_;
};

}  // namespace gs::win32

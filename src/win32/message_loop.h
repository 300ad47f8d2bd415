#pragma once
// The message loop: the window timers, the loop that runs the application,
// the modal loop of a dialog, and the pump the core calls while it works.
#include <windows.h>

#include "platform/platform.h"
#include "win32/event_slot.h"

namespace gs::win32 {

// A window timer of the main window; its ticks come back as WM_TIMER with
// its id.
class WinTimer : public platform::Timer {
 public:
  WinTimer(UINT_PTR id, int interval) : id_(id), interval_(interval) {}
  void Attach(HWND owner) { owner_ = owner; }
  void SetInterval(int milliseconds) override;
  int Interval() override { return interval_; }
  void SetEnabled(bool enabled) override;
  bool Enabled() override { return enabled_; }
  UINT_PTR Id() const { return id_; }

 private:
  void Apply();
  HWND owner_ = nullptr;
  UINT_PTR id_;
  int interval_;
  bool enabled_ = false;
};

class WinMessageLoop : public platform::MessagePump {
 public:
  explicit WinMessageLoop(EventSlot& events) : events_(events) {}
  WinMessageLoop(const WinMessageLoop&) = delete;
  WinMessageLoop& operator=(const WinMessageLoop&) = delete;

  WinTimer& SlideTimer() { return slide_timer_; }
  WinTimer& DemoTimer() { return demo_timer_; }
  void AttachTimers(HWND owner);
  void StopTimers();
  // A WM_TIMER of the timers' owner, passed on to the core.
  void OnTimer(UINT_PTR id);

  // Runs until Quit or WM_QUIT.
  void Run();
  // The modal loop of a dialog shown over the main window.
  void RunModal(HWND dialog, const bool& done);
  // Asks every loop to end, also when the request came from a message sent
  // to us while a loop was waiting.
  void Quit();
  bool Ended() const { return ended_; }
  // Whether the core sees each message before it is dispatched.
  void SetInputWatch(bool installed) { input_watch_ = installed; }
  // A modeless dialog whose keyboard navigation the loop serves.
  void SetKeyboardDialog(HWND dialog) { keyboard_dialog_ = dialog; }

  void Sleep(int milliseconds) override { ::Sleep(static_cast<DWORD>(milliseconds < 0 ? 0 : milliseconds)); }
  void ProcessMessages() override;
  std::uint64_t ClockSeed() override;

 private:
  // One message from the queue: the input watch, the dialog, dispatch.
  void HandleMessage(MSG& message);

  EventSlot& events_;
  WinTimer slide_timer_{1, 5000};
  WinTimer demo_timer_{2, 200};
  HWND keyboard_dialog_ = nullptr;
  bool ended_ = false;
  bool input_watch_ = false;
};

}  // namespace gs::win32

// Timers and message loops over GetMessage and PeekMessage.
#include "win32/message_loop.h"

namespace gs::win32 {
namespace {

// Mouse messages carry client coordinates of the window under the pointer,
// which may be a cover on another monitor; the input watch measures from
// a virtual-screen position. (The wheel's position is on the screen already.)
std::intptr_t InputPosition(const MSG& message) {
  const bool client_position = message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST &&
                               message.message != WM_MOUSEWHEEL && message.message != WM_MOUSEHWHEEL;
  if (!client_position || !message.hwnd) return static_cast<std::intptr_t>(message.lParam);
  // The coordinates are signed: during mouse capture the pointer can lie left of or above the
  // client area. A low word of 0xFFF6 must become -10, not 65526.
  POINT at{static_cast<short>(LOWORD(message.lParam)), static_cast<short>(HIWORD(message.lParam))};
  if (!ClientToScreen(message.hwnd, &at)) return static_cast<std::intptr_t>(message.lParam);
  return platform::msg::MousePos(at.x, at.y);
}

}  // namespace

// SetTimer with an id already running replaces that timer and begins a new period. An interval of
// 0 or less stops the ticks but leaves enabled_ true, so a later positive interval starts them
// again.
void WinTimer::Apply() {
  if (!owner_) return;
  if (enabled_ && interval_ > 0) {
    SetTimer(owner_, id_, static_cast<UINT>(interval_), nullptr);
  } else {
    KillTimer(owner_, id_);
  }
}

void WinTimer::SetInterval(int milliseconds) {
  interval_ = milliseconds;
  Apply();
}

void WinTimer::SetEnabled(bool enabled) {
  // Enabling a running timer again must not restart its current period.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Apply();
}

void WinMessageLoop::AttachTimers(HWND owner) {
  slide_timer_.Attach(owner);
  demo_timer_.Attach(owner);
}

void WinMessageLoop::StopTimers() {
  slide_timer_.SetEnabled(false);
  demo_timer_.SetEnabled(false);
}

void WinMessageLoop::OnTimer(UINT_PTR id) {
  platform::PlatformEvents* events = events_.Get();
  if (!events) return;
  if (id == slide_timer_.Id()) events->OnSlideTimer();
  else if (id == demo_timer_.Id()) events->OnDemoTimer();
}

void WinMessageLoop::HandleMessage(MSG& message) {
  platform::PlatformEvents* events = events_.Get();
  if (input_watch_ && events) {
    events->OnInputMessage({message.message, static_cast<std::uintptr_t>(message.wParam), InputPosition(message)});
  }
  // IsWindow keeps a dialog destroyed in the meantime from being used. A message the dialog has
  // handled must not be dispatched a second time.
  if (keyboard_dialog_ && IsWindow(keyboard_dialog_) && IsDialogMessageA(keyboard_dialog_, &message)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

void WinMessageLoop::Run() {
  while (!ended_) {
    MSG message;
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    // GetMessageA gives 0 for WM_QUIT and -1 for an error; both end the loop.
    if (got <= 0) break;
    HandleMessage(message);
  }
}

void WinMessageLoop::RunModal(HWND dialog, const bool& done) {
  while (!done && !ended_) {
    MSG message;
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got <= 0) {
      // This loop has taken WM_QUIT off the queue, so the flag is what tells the loops around it
      // to end as well.
      ended_ = true;
      break;
    }
    if (IsDialogMessageA(dialog, &message)) continue;
    HandleMessage(message);
  }
}

void WinMessageLoop::Quit() {
  if (ended_) return;
  // The flag ends a loop at its next test, but one blocked in GetMessageA reaches no test. The
  // quit message wakes it.
  ended_ = true;
  PostQuitMessage(0);
}

void WinMessageLoop::ProcessMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      ended_ = true;
      break;
    }
    HandleMessage(message);
  }
}

std::uint64_t WinMessageLoop::ClockSeed() {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  return static_cast<std::uint64_t>(counter.QuadPart) ^ (static_cast<std::uint64_t>(GetTickCount64()) << 20);
}

}  // namespace gs::win32

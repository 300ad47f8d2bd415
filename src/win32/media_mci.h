#pragma once
// The media player over the Media Control Interface; its completions reach
// the core, which handles them in MPlayNotify.
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "win32/event_slot.h"

namespace gs::win32 {

// MCI device commands; completions arrive at a message-only window and go
// on to the core's events.
class MciPlayer : public platform::MediaPlayer {
 public:
  explicit MciPlayer(EventSlot& events) : events_(events) {}
  ~MciPlayer() override;
  MciPlayer(const MciPlayer&) = delete;
  MciPlayer& operator=(const MciPlayer&) = delete;
  void Create(HINSTANCE instance);
  void OnNotify(WPARAM flags, LPARAM device);
  void OnOpenedMarker(unsigned opening);
  HWND CallbackWindow() const { return callback_; }
  UINT Device() const { return device_; }

  void SetNotify(bool notify) override { notify_ = notify; }
  void Close() override;
  bool IsOpen() override { return device_ != 0; }
  void SetFileName(const std::string& path) override { file_ = path; }
  std::string FileName() override { return file_; }
  void Open() override;
  void SetDisplayWindow(platform::WindowHandle window) override;
  gfx::Rect DisplayRect() override;
  void SetDisplayRect(const gfx::Rect& rect) override;
  void Play() override;
  platform::MediaResult NotifyValue() override { return last_; }

 private:
  EventSlot& events_;
  HWND callback_ = nullptr;
  UINT device_ = 0;
  bool video_ = false;
  bool notify_ = false;
  // Openings so far, and the latest whose marker has come through the queue.
  unsigned opened_ = 0;
  unsigned marked_ = 0;
  std::string file_;
  HWND display_ = nullptr;
  platform::MediaResult last_ = platform::MediaResult::Successful;
};

}  // namespace gs::win32

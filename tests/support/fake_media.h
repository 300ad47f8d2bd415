#pragma once
// The media player. A play runs until the test completes it through the
// platform; a fake video file starts with "VIDEO <width> <height>", which
// gives its natural size.
#include <set>
#include <string>
#include <vector>

#include "support/fake_loop.h"
#include "support/fault.h"

namespace gs::platform {

struct FakeMedia : MediaPlayer {
  explicit FakeMedia(FakeLoop& loop) : loop_(loop) {}
  void SetNotify(bool n) override { notify = n; }
  void Close() override;
  bool IsOpen() override { return open; }
  void SetFileName(const std::string& f) override { file_name = f; }
  std::string FileName() override { return file_name; }
  void Open() override;
  void SetDisplayWindow(WindowHandle w) override { display_window = w; }
  gfx::Rect DisplayRect() override { return display_rect; }
  void SetDisplayRect(const gfx::Rect& r) override { display_rect = r; }
  void Play() override;
  MediaResult NotifyValue() override { return notify_value; }

  bool notify = false, open = false, playing = false, play_notify = false;
  std::string file_name;
  WindowHandle display_window = 0;
  gfx::Rect natural, display_rect;
  MediaResult notify_value = MediaResult::Successful;
  std::set<std::string> fail_open;  // file names (no folder) that do not open
  Fault open_fault, play_fault, close_fault;  // by file name
  std::vector<std::string> played;  // full paths, in order

 private:
  std::string Name() const;
  FakeLoop& loop_;
};

}  // namespace gs::platform

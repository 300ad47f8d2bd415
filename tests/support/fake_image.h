#pragma once
// An image control and a message pump for tests that play a transition on
// its own, without a whole platform.
#include <cstdint>
#include <functional>
#include <vector>

#include "gfx/bitmap.h"
#include "platform/platform.h"

namespace gs::platform {

// An image control backed by its own bitmap, recording every repaint asked.
class FakeImageControl : public ImageControl {
 public:
  FakeImageControl(int width, int height) : picture_(width, height), width_(width), height_(height) {}
  gfx::Bitmap& Picture() override { return picture_; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Invalidate(const gfx::Rect& changed) override { invalidated.push_back(changed); }
  // A window resized: the control follows it, black, as a real one is.
  void Resize(int width, int height) {
    picture_.Resize(width, height);
    width_ = width;
    height_ = height;
  }

  std::vector<gfx::Rect> invalidated;

 private:
  gfx::Bitmap picture_;
  int width_;
  int height_;
};

// Sleeps on a virtual clock and calls a hook at every message-processing
// point, so a test can look at each frame or inject input there.
class FakeMessagePump : public MessagePump {
 public:
  void Sleep(int milliseconds) override {
    virtual_time_ms += milliseconds;
    sleeps.push_back(milliseconds);
  }
  void ProcessMessages() override {
    ++process_count;
    if (on_process) on_process(process_count);
  }
  std::uint64_t ClockSeed() override { return seed; }

  std::uint64_t seed = 12345;
  long long virtual_time_ms = 0;
  int process_count = 0;
  std::vector<int> sleeps;
  std::function<void(int)> on_process;
};

}  // namespace gs::platform

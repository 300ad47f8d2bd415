#pragma once
// The off-screen driver: an image control and a message pump for programs
// that play transitions into a bitmap with no screen and no message loop
// (the authoring tool's frame renderer and gallery, the benchmarks). It is
// a platform in its own right, as small as one can be: nothing is shown,
// so presenting a step means handing the frame to whoever collects it.
#include <cstdint>
#include <functional>

#include "gfx/bitmap.h"
#include "platform/platform.h"

namespace gs::platform {

// A picture in memory. What the core reports as changed is gathered into one
// bounding rectangle until the collector takes it.
class OffscreenImage : public ImageControl {
 public:
  OffscreenImage(int width, int height);
  gfx::Bitmap& Picture() override { return picture_; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Invalidate(const gfx::Rect& changed) override;

  // The bounding box of everything reported since the last call, clipped to
  // the picture; empty when nothing changed.
  gfx::Rect TakeDamage();

 private:
  gfx::Bitmap picture_;
  int width_;
  int height_;
  gfx::Rect damage_;
};

// A frame is whatever the core drew up to a message-processing point; each
// one goes to `on_frame` with its number, counted from 1. Nobody watches
// off-screen frames in real time, so a step delay does not wait: it only
// adds to the time the frames would span on a screen.
class OffscreenPump : public MessagePump {
 public:
  void Sleep(int milliseconds) override;
  void ProcessMessages() override;
  // The time of day, as on a screen; FixSeed makes runs repeatable.
  std::uint64_t ClockSeed() override;

  void FixSeed(std::uint64_t seed) { fixed_seed_ = seed, seed_fixed_ = true; }
  // Starts counting frames and time anew.
  void Reset() { frames_ = 0, elapsed_ms_ = 0; }
  int Frames() const { return frames_; }
  long long ElapsedMilliseconds() const { return elapsed_ms_; }

  std::function<void(int frame)> on_frame;

 private:
  int frames_ = 0;
  long long elapsed_ms_ = 0;
  std::uint64_t fixed_seed_ = 0;
  bool seed_fixed_ = false;
};

}  // namespace gs::platform

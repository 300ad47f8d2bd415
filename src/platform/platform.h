#pragma once
// The narrow interface through which the core asks the platform for what it
// cannot do itself. Front-ends (Windows, later Linux) implement it; tests use
// the fake in platform/fake_platform.h.
#include <cstdint>

#include "gfx/bitmap.h"

namespace gs::platform {

// The image control that shows the picture on screen. Picture() is what is
// shown; drawing into it and then calling Invalidate for the changed part is
// how the core puts pixels on screen.
class ImageControl {
 public:
  virtual ~ImageControl() = default;
  virtual gfx::Bitmap& Picture() = 0;
  // The control's own size, which is the size of an animation.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void Invalidate(const gfx::Rect& changed) = 0;
};

// Time and the message loop, as the transitions see them.
class MessagePump {
 public:
  virtual ~MessagePump() = default;
  virtual void Sleep(int milliseconds) = 0;
  // Handles every pending window message: the front-end presents what
  // changed, and input or timer handlers may run (and request a stop).
  virtual void ProcessMessages() = 0;
  // A seed taken from the time of day.
  virtual std::uint64_t ClockSeed() = 0;
};

}  // namespace gs::platform

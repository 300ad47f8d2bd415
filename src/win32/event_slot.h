#pragma once
// Where the core's event receiver is found. The services are made before the
// core sets its receiver, and it may be cleared before they go: each keeps a
// reference to this one slot instead of a copy of the pointer.
#include "platform/platform.h"

namespace gs::win32 {

class EventSlot {
 public:
  void Set(platform::PlatformEvents* events) { events_ = events; }
  platform::PlatformEvents* Get() const { return events_; }

 private:
  platform::PlatformEvents* events_ = nullptr;
};

}  // namespace gs::win32

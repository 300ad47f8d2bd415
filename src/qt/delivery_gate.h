#pragma once
// Where the core's events go in, and when. The services are made before the
// core sets its receiver, and it may be cleared before they go: each keeps a
// reference to this one gate instead of a copy of the pointer. While the
// core waits in a command it thinks of as blocking, timer ticks and media
// completions are held here and delivered after it returns.
#include <QObject>
#include <functional>
#include <vector>

#include "platform/platform.h"

namespace gs::qt {

class DeliveryGate {
 public:
  void SetEvents(platform::PlatformEvents* events) { events_ = events; }
  // nullptr until the core sets its receiver.
  platform::PlatformEvents* Events() const { return events_; }

  void BeginBlocking() { ++blocking_; }
  void EndBlocking();
  bool Blocking() const { return blocking_ > 0; }
  // Hands `event` to the core now, or once the blocking command returns.
  void Deliver(std::function<void(platform::PlatformEvents&)> event);

  // Runs `work` from the event loop once the first picture is on screen
  // (at once where the mode shows none): starting the media back-end
  // takes longer than showing the picture.
  void AfterFirstPicture(std::function<void()> work);
  // Whether AfterFirstPicture would wait.
  bool BeforeFirstPicture() const { return !first_picture_shown_ && !pictureless_; }
  void FirstPictureShown();
  // The dialog never paints the image: nothing waits for it.
  void SetPictureless() { pictureless_ = true; }

 private:
  // What the event loop runs later dies with the gate.
  QObject context_;
  platform::PlatformEvents* events_ = nullptr;
  std::vector<std::function<void(platform::PlatformEvents&)>> held_;
  std::vector<std::function<void()>> after_first_picture_;
  bool first_picture_shown_ = false;
  bool pictureless_ = false;
  int blocking_ = 0;
};

}  // namespace gs::qt

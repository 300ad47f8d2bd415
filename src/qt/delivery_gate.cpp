#include "qt/delivery_gate.h"

#include <QTimer>

namespace gs::qt {
namespace {

constexpr int kFirstPictureWaitMs = 1000;

}  // namespace

void DeliveryGate::AfterFirstPicture(std::function<void()> work) {
  if (first_picture_shown_ || pictureless_) {
    QTimer::singleShot(0, &context_, std::move(work));
    return;
  }
  if (after_first_picture_.empty()) {
    // Should the window never be painted (never mapped), the work still
    // gets done.
    QTimer::singleShot(kFirstPictureWaitMs, &context_, [this] { FirstPictureShown(); });
  }
  after_first_picture_.push_back(std::move(work));
}

void DeliveryGate::FirstPictureShown() {
  if (first_picture_shown_) return;
  first_picture_shown_ = true;
  auto waiting = std::move(after_first_picture_);
  after_first_picture_.clear();
  for (auto& work : waiting) QTimer::singleShot(0, &context_, std::move(work));
}

void DeliveryGate::Deliver(std::function<void(platform::PlatformEvents&)> event) {
  if (blocking_ > 0) {
    held_.push_back(std::move(event));
    return;
  }
  if (events_) event(*events_);
}

void DeliveryGate::EndBlocking() {
  if (--blocking_ > 0 || held_.empty()) return;
  // Delivered from the event loop, as they would have been: the command
  // that held them has returned to its caller by then.
  auto held = std::move(held_);
  held_.clear();
  QTimer::singleShot(0, &context_, [this, held = std::move(held)] {
    for (const auto& event : held) Deliver(event);
  });
}

}  // namespace gs::qt

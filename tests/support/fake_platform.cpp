/*
 * Runs a session in virtual time, with one loop shared by the fakes that log, post or keep time.
 * ProcessMessages delivers the queue and then the due ticks at the current time; Advance moves the
 * clock from one due tick to the next. Both hand everything to the events object, and until one is
 * set the queue is kept.
 */
#include "support/fake_platform.h"

#include <algorithm>

namespace gs::platform {

FakePlatform::FakePlatform(platform::Registry& registry, FileSystem& files, int screen_width, int screen_height)
    : registry_(registry),
      files_(files),
      window_(*this),
      image_(screen_width, screen_height),
      video_(*this),
      slide_timer_(*this, "Timer", 5000),
      demo_timer_(*this, "tmrPreviewTrans", 200),
      media_(*this),
      shell_(*this),
      saver_(*this),
      about_(*this) {
  shell_.screen_width = screen_width;
  shell_.screen_height = screen_height;
  window_.client_width = window_.width = screen_width;
  window_.client_height = window_.height = screen_height;
}

void FakePlatform::Sleep(int milliseconds) { now_ms += std::max(0, milliseconds); }

void FakePlatform::ProcessMessages() {
  ++process_count;
  // The hook comes first, so what it posts is delivered within this same call.
  if (on_process) on_process(process_count);
  DeliverQueued();
  FireDueTimers();
}

void FakePlatform::CompleteMedia(MediaResult result) {
  if (!media_.playing) return;
  media_.playing = false;
  // The result becomes the player's NotifyValue only when it is delivered.
  Post(result);
}

// A 200 ms timer started at 0 ticks at 200 and 400 during Advance(500), and the clock ends at 500.
// Once the application is terminated no more ticks come, but the clock still moves to the end.
void FakePlatform::Advance(long long ms) {
  const long long end = now_ms + ms;
  DeliverQueued();
  while (!app_.terminated) {
    const long long due = NextDue();
    if (due < 0 || due > end) break;
    // A tick may be overdue after a Sleep; the clock must not go back to it.
    now_ms = std::max(now_ms, due);
    FireDueTimers();
    DeliverQueued();
  }
  if (now_ms < end) now_ms = end;
}

void FakePlatform::DeliverQueued() {
  while (!queue_.empty() && events_) {
    // Taken off the queue before the handler runs, so a handler that processes messages itself
    // does not get the same item again. What handlers post is delivered in this loop too.
    Queued q = queue_.front();
    queue_.pop_front();
    if (auto* m = std::get_if<InputMessage>(&q)) {
      // Input is dropped, not kept for later, while the watch is off.
      if (app_.input_watch) events_->OnInputMessage(*m);
    } else if (auto* r = std::get_if<MediaResult>(&q)) {
      // Set before the event, so a handler that asks NotifyValue sees this result.
      media_.notify_value = *r;
      events_->OnMediaNotify(*r);
    } else if (auto* c = std::get_if<PanelCommand>(&q)) {
      events_->OnPanelCommand(*c);
    } else {
      events_->OnCloseRequested();
    }
  }
}

long long FakePlatform::NextDue() const {
  long long a = slide_timer_.Due(), b = demo_timer_.Due();
  // A negative time means the timer is off, so it must not win the minimum.
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

// A window timer posts at most one tick per period and restarts its period
// when the tick is taken.
void FakePlatform::FireDueTimers() {
  if (!events_ || app_.terminated) return;
  for (FakeTimer* t : {&slide_timer_, &demo_timer_}) {
    const long long due = t->Due();
    if (due >= 0 && due <= now_ms) {
      // Restarted before the handler, which may process messages itself. A 200 ms timer started at
      // 0 and seen at 1000 ticks once and is next due at 1200.
      t->started_at = now_ms;
      ++t->ticks;
      if (t == &slide_timer_) {
        log.push_back("tick");
        events_->OnSlideTimer();
      } else {
        events_->OnDemoTimer();
      }
    }
  }
}

}  // namespace gs::platform

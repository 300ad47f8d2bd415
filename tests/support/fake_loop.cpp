/*
 * Sets when a timer's period starts on the loop's virtual clock: a new interval restarts a running
 * timer, while enabling one that already runs leaves its due time alone.
 */
#include "support/fake_loop.h"

namespace gs::platform {

FakeTimer::FakeTimer(FakeLoop& loop, std::string timer_name, int initial)
    : name(std::move(timer_name)), interval(initial), loop_(loop) {}

void FakeTimer::SetInterval(int ms) {
  interval = ms;
  if (enabled) started_at = loop_.now_ms;
}

void FakeTimer::SetEnabled(bool e) {
  if (e && !enabled) started_at = loop_.now_ms;
  enabled = e;
}

}  // namespace gs::platform

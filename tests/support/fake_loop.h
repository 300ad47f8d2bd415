#pragma once
// What the fake services share: a virtual clock, the queue of what a test
// posts for the next message-processing point, and a log with one line per
// system-level call, in order, so tests can check sequences across services.
#include <deque>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/platform.h"

namespace gs::platform {

class FakeLoop {
 public:
  struct CloseRequest {};
  using Queued = std::variant<InputMessage, MediaResult, PanelCommand, CloseRequest>;

  void Post(Queued q) { queue_.push_back(std::move(q)); }

  long long now_ms = 0;
  int process_count = 0;
  std::uint64_t clock_seed = 4242;
  std::function<void(int)> on_process;
  std::vector<std::string> log;

 protected:
  std::deque<Queued> queue_;
};

// A window timer on the loop's clock. Ticks arrive through the platform's
// message loop, which asks each timer when it is due.
struct FakeTimer : Timer {
  FakeTimer(FakeLoop& loop, std::string name, int initial);
  void SetInterval(int ms) override;
  int Interval() override { return interval; }
  void SetEnabled(bool e) override;
  bool Enabled() override { return enabled; }
  long long Due() const { return enabled && interval > 0 ? started_at + interval : -1; }

  std::string name;
  int interval;
  bool enabled = false;
  long long started_at = 0;
  int ticks = 0;

 private:
  FakeLoop& loop_;
};

}  // namespace gs::platform

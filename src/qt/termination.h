#pragma once
// The ways a process is asked to end from outside: xscreensaver ends its
// modules with SIGTERM, a terminal with SIGINT or SIGHUP. Each becomes a
// close request in the event loop, so the show ends as if the user had
// ended it and its temporary copies go with it.
#include <functional>
#include <memory>

class QSocketNotifier;

namespace gs::qt {

class TerminationSignals {
 public:
  // `on_signal` runs in the event loop, once per signal received.
  explicit TerminationSignals(std::function<void()> on_signal);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  std::function<void()> on_signal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace gs::qt

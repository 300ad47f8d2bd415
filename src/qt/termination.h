#pragma once
// The signals hosts and users send a running player: xscreensaver ends its
// modules with SIGTERM, a terminal with SIGINT or SIGHUP, and xsecurelock
// resets its saver with SIGUSR1 when its password prompt closes. Each
// becomes a call in the event loop: the first three end the run as its
// host's doing (cleanly, with its temporary copies gone), SIGUSR1 starts
// the show again.
#include <functional>
#include <memory>

class QSocketNotifier;

namespace gs::qt {

class TerminationSignals {
 public:
  // Both run in the event loop, once per signal received.
  TerminationSignals(std::function<void()> on_end, std::function<void()> on_restart);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  std::function<void()> on_end_;
  std::function<void()> on_restart_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace gs::qt

#include "qt/termination.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace gs::qt {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler may only write to a descriptor; the event loop reads it.
int g_pipe[2] = {-1, -1};

void OnSignal(int signal) {
  const int saved = errno;
  const char byte = signal == SIGUSR1 ? 'r' : 'e';
  [[maybe_unused]] const auto n = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> on_end, std::function<void()> on_restart)
    : on_end_(std::move(on_end)), on_restart_(std::move(on_restart)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    char bytes[16];
    bool end = false, restart = false;
    for (ssize_t n; (n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0;) {
      for (ssize_t i = 0; i < n; ++i) (bytes[i] == 'r' ? restart : end) = true;
    }
    // An end asked for with a restart wins: the run is over either way.
    if (end) {
      if (on_end_) on_end_();
    } else if (restart && on_restart_) {
      on_restart_();
    }
  });
  for (int signal : kEndSignals) Handle(signal, OnSignal);
  Handle(SIGUSR1, OnSignal);
}

TerminationSignals::~TerminationSignals() {
  for (int signal : kEndSignals) Handle(signal, SIG_DFL);
  // The run is over: a reset has nothing left to restart.
  Handle(SIGUSR1, SIG_IGN);
  notifier_.reset();
  for (int& fd : g_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace gs::qt

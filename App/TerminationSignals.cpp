/*
 * Carries a signal from its handler into the Qt event loop through a socket pair: handle() writes
 * the signal number as one byte, and the notifier's slot reads it and emits terminationRequested.
 * The pair is file-level because a signal handler receives no object pointer.
 */
#include "App/TerminationSignals.hpp"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tarnivox {

namespace {
int pipeFds[2] = {-1, -1};
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeFds) != 0) return;
  notifier_ = new QSocketNotifier(pipeFds[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    unsigned char number = 0;
    if (::read(pipeFds[1], &number, 1) == 1) emit terminationRequested(number);
  });
  // The handlers go in last, when the pair and the notifier are ready.
  struct sigaction action {};
  action.sa_handler = &TerminationSignals::handle;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  // Default handling returns before the pair is closed, so a later signal finds no handler that
  // needs it.
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  if (pipeFds[0] >= 0) ::close(pipeFds[0]);
  if (pipeFds[1] >= 0) ::close(pipeFds[1]);
  pipeFds[0] = pipeFds[1] = -1;
}

void TerminationSignals::handle(int signalNumber) {
  // Only async-signal-safe work here: one byte into the pipe.
  const unsigned char number = static_cast<unsigned char>(signalNumber);
  if (pipeFds[0] >= 0) [[maybe_unused]] auto written = ::write(pipeFds[0], &number, 1);
}

}  // namespace tarnivox

#include "Platform/Common/ConnectionAcceptor.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <QSocketNotifier>

namespace tarnivox {

namespace {

// Failures that concern only the connection being taken (gone while it waited, a network error
// the kernel passes on from it, an interrupted call): the next one may well be taken.
bool concernsOneConnection(int code) {
  switch (code) {
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case EPERM:
    case ENETDOWN:
    case ENETUNREACH:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENONET:
    case EOPNOTSUPP:
      return true;
    default:
      return false;
  }
}

}  // namespace

ConnectionAcceptor::ConnectionAcceptor(int listeningSocket, Clock& clock, std::function<void(int)> onAccepted,
                                       QObject* parent)
    : QObject(parent), socket_(listeningSocket), clock_(clock), onAccepted_(std::move(onAccepted)) {
  notifier_ = new QSocketNotifier(socket_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { acceptPending(); });
}

ConnectionAcceptor::~ConnectionAcceptor() {
  if (socket_ >= 0) ::close(socket_);
}

void ConnectionAcceptor::shutDown() {
  resume_.reset();
  notifier_->setEnabled(false);
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  deleteLater();
}

void ConnectionAcceptor::acceptWaiting() {
  if (socket_ >= 0 && !isBackingOff()) acceptPending();
}

void ConnectionAcceptor::acceptPending() {
  for (int taken = 0; taken < batchSize && socket_ >= 0; ++taken) {
    const int descriptor = ::accept4(socket_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (descriptor >= 0) {
      onAccepted_(descriptor);
      continue;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;
    if (concernsOneConnection(errno)) continue;
    // No descriptor left (EMFILE, ENFILE), no memory for one (ENOBUFS, ENOMEM), or a fault of
    // the listening socket itself: the waiting connection keeps the socket readable, so trying
    // again at once would only spin.
    return pauseAccepting();
  }
}

// Runs while no descriptor may be left. In sanitized builds, the check of an object's dynamic
// type probes the object's memory through a pipe, which cannot be opened then, and would report
// the calls here as undefined behaviour: that check is left out of this function.
__attribute__((no_sanitize("vptr"))) void ConnectionAcceptor::pauseAccepting() {
  notifier_->setEnabled(false);
  resume_ = clock_.schedule(backOff, [this] {
    resume_.reset();
    notifier_->setEnabled(true);
    acceptPending();
  });
}

}  // namespace tarnivox

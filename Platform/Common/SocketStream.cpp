/*
 * Reads and writes a non-blocking socket by trying the call first and turning to a notifier only
 * when it would block. read() and write() start the work, and readAvailable() and writeAvailable()
 * carry it on from the event loop. Callbacks can therefore run before read() or write() has
 * returned.
 */
#include "Platform/Common/SocketStream.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include <QSocketNotifier>

namespace tarnivox {

bool peerIsOwnUser(int descriptor) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return descriptor >= 0 && ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         size == sizeof peer && peer.uid == ::getuid();
}

SocketStream::SocketStream(int descriptor, QObject* parent)
    : QObject(parent),
      fd_(descriptor),
      readable_(new QSocketNotifier(descriptor, QSocketNotifier::Read, this)),
      writable_(new QSocketNotifier(descriptor, QSocketNotifier::Write, this)) {
  // A socket mostly has room, so an enabled write notifier would fire on every turn of the event
  // loop.
  readable_->setEnabled(false);
  writable_->setEnabled(false);
  connect(readable_, &QSocketNotifier::activated, this, [this] { readAvailable(); });
  connect(writable_, &QSocketNotifier::activated, this, [this] { writeAvailable(); });
}

SocketStream::~SocketStream() { close(); }

void SocketStream::read(std::function<bool()> onArrived) {
  onArrived_ = std::move(onArrived);
  reading_ = true;
  readAvailable();
}

void SocketStream::stopReading() {
  reading_ = false;
  readable_->setEnabled(false);
}

void SocketStream::readAvailable() {
  std::uint8_t scratch[4096];
  // Both are checked again each round, since the callback may have called stopReading() or
  // close().
  while (reading_ && fd_ >= 0) {
    const auto count = ::recv(fd_, scratch, sizeof scratch, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return readable_->setEnabled(true);
    if (count <= 0) {
      // The peer closed its side, or the connection failed.
      ended_ = true;
      stopReading();
      onArrived_();
      return;
    }
    received_.insert(received_.end(), scratch, scratch + count);
    if (!onArrived_()) return stopReading();
  }
}

// One write at a time: a second call before `onSent` has run would replace the unsent rest and its
// callback. Empty `bytes` on an open stream answer true at once.
void SocketStream::write(Bytes bytes, std::function<void(bool)> onSent) {
  pending_ = std::move(bytes);
  written_ = 0;
  onSent_ = std::move(onSent);
  writeAvailable();
}

void SocketStream::writeAvailable() {
  bool failed = fd_ < 0;
  while (!failed && written_ < pending_.size()) {
    // With MSG_NOSIGNAL a vanished peer gives an error here instead of a SIGPIPE, which by default
    // ends the process.
    const auto count = ::send(fd_, pending_.data() + written_, pending_.size() - written_, MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    // Part of it, or nothing, was taken: the rest goes once the socket has room again.
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return writable_->setEnabled(true);
    if (count <= 0) {
      failed = true;  // the peer is gone
      break;
    }
    written_ += static_cast<std::size_t>(count);
  }
  writable_->setEnabled(false);
  pending_.clear();
  written_ = 0;
  // Emptied before the call, so that a callback may start the next write() without its new
  // callback being lost.
  if (const auto onSent = std::exchange(onSent_, nullptr)) onSent(!failed);
}

// May be called again, as the destructor does. A waiting `onSent` is not called.
void SocketStream::close() {
  reading_ = false;
  readable_->setEnabled(false);
  writable_->setEnabled(false);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace tarnivox

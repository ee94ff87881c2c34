#pragma once
// One connected stream socket on the main thread, without blocking: what arrives is gathered as
// the event loop reports it, and what is to be sent goes out whole, the socket being watched for
// room whenever it takes only part. Either direction may be split anywhere; an interrupted call
// is made again. The descriptor is closed on close() or with the object.
//
// Callbacks may close the stream or have it deleted later, never delete it at once.

#include <cstddef>
#include <functional>

#include <QObject>

#include "Entities/Common/Base64.hpp"

class QSocketNotifier;

namespace tarnivox {

// Whether the process at the other end of a local socket runs as this user (SO_PEERCRED).
bool peerIsOwnUser(int descriptor);

class SocketStream : public QObject {
 public:
  // Takes over `descriptor` (connected, non-blocking).
  explicit SocketStream(int descriptor, QObject* parent = nullptr);
  ~SocketStream() override;
  SocketStream(const SocketStream&) = delete;
  SocketStream& operator=(const SocketStream&) = delete;

  // Gathers what arrives in received(). `onArrived` runs after each piece for as long as it
  // answers true, and once more when the stream ends before that (the peer closed its side or
  // the connection failed: ended() is then true). What has arrived already is read before this
  // returns.
  void read(std::function<bool()> onArrived);
  // Reads no more; the socket stays open.
  void stopReading();
  // Sends `bytes`, one write at a time. `onSent` runs once: with true when the last byte is
  // taken, with false when the peer is gone first.
  void write(Bytes bytes, std::function<void(bool whole)> onSent = {});
  // Stops reading and writing and closes the descriptor; what is still to be sent is dropped.
  void close();

  const Bytes& received() const { return received_; }
  bool ended() const { return ended_; }

 private:
  void readAvailable();
  void writeAvailable();

  int fd_;
  QSocketNotifier* readable_;
  QSocketNotifier* writable_;
  std::function<bool()> onArrived_;
  bool reading_ = false;
  Bytes received_;
  bool ended_ = false;
  Bytes pending_;
  std::size_t written_ = 0;
  std::function<void(bool)> onSent_;
};

}  // namespace tarnivox

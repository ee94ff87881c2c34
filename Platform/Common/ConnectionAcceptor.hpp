#pragma once
// Accepts the connections of a listening socket on the main thread as the event loop reports
// them, and hands each new descriptor (non-blocking, close-on-exec) to `onAccepted`.
//
// A connection waiting in the backlog keeps the listening socket readable. When it cannot be
// taken because no descriptor is left (EMFILE, ENFILE) or the kernel lacks the memory for one
// (ENOBUFS, ENOMEM), retrying at every report would spin the event loop at full speed for as
// long as the shortage lasts: accepting pauses instead for `backOff` on the injected clock, then
// tries again.

#include <functional>

#include <QObject>

#include "Entities/Services/Time/Clock.hpp"

class QSocketNotifier;

namespace tarnivox {

class ConnectionAcceptor : public QObject {
 public:
  static constexpr Duration backOff = std::chrono::milliseconds(100);
  // Connections taken per report of the event loop, so that a flood of them leaves room for the
  // loop's other work.
  static constexpr int batchSize = 32;

  // Takes over `listeningSocket` (listening, non-blocking).
  ConnectionAcceptor(int listeningSocket, Clock& clock, std::function<void(int descriptor)> onAccepted,
                     QObject* parent = nullptr);
  ~ConnectionAcceptor() override;
  ConnectionAcceptor(const ConnectionAcceptor&) = delete;
  ConnectionAcceptor& operator=(const ConnectionAcceptor&) = delete;

  // Stops accepting and closes the listening socket at once, so that its address is free again;
  // the object deletes itself once the event loop's current report is over. `onAccepted` may
  // call it (through its owner).
  void shutDown();

  // Takes the connections waiting now, as a report of the event loop would, unless accepting is
  // shut down or backing off.
  void acceptWaiting();

  // The listening socket; -1 once shut down.
  int socket() const { return socket_; }
  // Whether accepting waits for the end of a back-off.
  bool isBackingOff() const { return resume_ != nullptr; }

 private:
  void acceptPending();
  void pauseAccepting();

  int socket_;
  Clock& clock_;
  std::function<void(int)> onAccepted_;
  QSocketNotifier* notifier_;
  Timer resume_;
};

}  // namespace tarnivox

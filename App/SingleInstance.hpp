#pragma once
// One running copy of Tarnivox per user. The first copy holds an exclusive lock on
// "instance.lock" (with its process id written in it) for its whole run and listens on the
// private local socket "instance.sock", both in a folder of mode 0700 of the user. A later
// launch finds the lock taken, hands its links over that socket and exits: when the first copy
// has taken them, or at the latest 2 s after the hand-over started.
//
// Wire form: the links, one per line (UTF-8), then an empty line; the first copy answers "ok"
// and a line feed. No link holds a control character: a later copy does not hand one over (so a
// link holding a line feed never becomes two), and the first copy drops a line with one. Each
// connection's peer is checked with SO_PEERCRED on both ends: a process of another user is
// neither served nor trusted. A connection gets 5 s and 64 KiB.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QObject>

#include "Entities/Common/Base64.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class ConnectionAcceptor;
class SocketStream;

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  static constexpr Duration fallback = std::chrono::seconds(2);
  static constexpr Duration retryInterval = std::chrono::milliseconds(100);
  static constexpr Duration connectionLimit = std::chrono::seconds(5);
  static constexpr std::size_t readLimit = 64 * 1024;

  // Takes the lock in `folder` (created 0700 when missing). A folder that cannot be used (not
  // ours, unwritable) leaves this process the first copy, without a socket, and is logged.
  SingleInstance(std::filesystem::path folder, Clock& clock, QObject* parent = nullptr);
  // The first copy stops listening and removes its socket file; the lock ends with the process.
  ~SingleInstance() override;

  bool isFirst() const { return isFirst_; }
  // In a later copy: the first copy's process id as it wrote it; 0 when unreadable.
  pid_t runningPid() const { return runningPid_; }
  std::filesystem::path socketPath() const { return folder_ / "instance.sock"; }

  // In the first copy: the links of one later launch, in the order it gave them.
  std::function<void(std::vector<std::string>)> onLinks;

  // The wire form of a hand-over of `links`; those holding a control character are left out and
  // counted in `dropped`.
  static QByteArray request(const std::vector<std::string>& links, std::size_t* dropped = nullptr);
  // The links of a hand-over received so far; nothing while its empty line has not arrived.
  static std::optional<std::vector<std::string>> requestedLinks(const QByteArray& received);

  // In a later copy: hands `links` to the first copy, each one whole; a link holding a control
  // character is left out and logged. `finished` runs once, from the event loop (never before
  // this returns): when the first copy has taken them, when its socket turns out to be another
  // user's, or at the fallback.
  void handOver(std::vector<std::string> links, std::function<void()> finished);

 private:
  class Connection;

  void listen();
  void accept(int descriptor);
  void connectOnce();
  void finish();

  std::filesystem::path folder_;
  Clock& clock_;
  Logger logger_{"App"};
  bool isFirst_ = true;
  pid_t runningPid_ = 0;
  int lockFD_ = -1;
  ConnectionAcceptor* acceptor_ = nullptr;  // the first copy's listening socket

  // The hand-over of a later copy.
  SocketStream* client_ = nullptr;
  Bytes request_;
  std::function<void()> finished_;
  Timer fallback_;
  Timer retry_;
};

}  // namespace tarnivox

#pragma once
// The application's end of the `tvx` channel: a UNIX stream socket in the application's support
// folder that serves one request per connection from processes of the same user.
//
// The socket file is 0600 from the moment it is bound, in a folder of mode 0700; each
// connection's peer is checked with SO_PEERCRED, and a peer of another user is closed without a
// reply. A connection gets 5 s to send its request line and 5 s to take the reply; reading stops
// at the first line feed or after more than 65535 bytes. Everything runs on the main thread
// without blocking: sockets are non-blocking and watched by the event loop, and the time limits
// run on the injected clock. When no descriptor is left for a new connection, accepting pauses
// on the clock instead of retrying at once (ConnectionAcceptor).

#include <filesystem>
#include <optional>
#include <string_view>

#include <QObject>

#include "Entities/Common/Logger.hpp"
#include "Entities/Common/ServiceError.hpp"
#include "Entities/Services/Command/CommandServer.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class ConnectionAcceptor;

enum class UnixSocketFailureCase { socket };
constexpr std::string_view errorTypeName(UnixSocketFailureCase) { return "UnixSocketCommandServer.Failure"; }
constexpr std::string_view errorCaseName(UnixSocketFailureCase) { return "socket"; }

class UnixSocketCommandServer : public QObject, public CommandServer {
  Q_OBJECT

 public:
  // `socket(errno)` of the call that failed; a path too long for a socket address is
  // `socket(ENAMETOOLONG)`.
  using Failure = ServiceError<UnixSocketFailureCase>;

  static constexpr Duration timeLimit = std::chrono::seconds(5);
  static constexpr std::size_t readLimit = 65535;
  static constexpr std::string_view unreadableText = "Не удалось прочитать запрос";

  UnixSocketCommandServer(std::filesystem::path url, Clock& clock, QObject* parent = nullptr);
  ~UnixSocketCommandServer() override;

  // Replaces any running listener. Throws Failure, or the file-system error of creating the
  // folder.
  void start(Handler handler) override;
  void stop() override;
  // Takes the connections waiting now and reads their requests, as the event loop would once it
  // runs: the application answers what was sent while it started before the rest of its start.
  void serveWaiting();

  // A non-blocking socket listening at `path`, a file only this user may use (0600) from its
  // first moment. Throws Failure.
  static int listenPrivately(const std::filesystem::path& path);
  // A non-blocking connection to the local socket at `path`; -1 (with errno) when none can be
  // made now: no socket file (ENOENT), nobody listening on it (ECONNREFUSED), a full backlog
  // (EAGAIN), a path too long for a socket address (ENAMETOOLONG).
  static int connectLocally(const std::filesystem::path& path);

  // The folder of a private socket: created when missing, ours alone (0700) and not a link to
  // somewhere else. Throws Failure (EPERM for a folder of another user or no folder at all).
  static void prepareFolder(const std::filesystem::path& folder);

  bool isListening() const { return acceptor_ != nullptr; }
  const std::filesystem::path& url() const { return url_; }

 private:
  class Connection;

  void accepted(int descriptor);

  std::filesystem::path url_;
  Clock& clock_;
  Handler handler_;
  ConnectionAcceptor* acceptor_ = nullptr;
  Logger logger_{"ControlSocket"};
};

}  // namespace tarnivox

#pragma once
// The transport of the local HTTP interface: a TCP listener on 127.0.0.1 only. Each connection's
// request head is gathered up to its blank line, handed to the handler on the main thread, and
// the handler's bytes are sent back as the only response before the connection closes.
//
// A buffer of 8192 bytes or more without the blank line is answered 413; a blank line that
// arrives in the read that crosses 8192 bytes is still handled. Every connection is closed at
// most 10 s (on the injected clock) after it was accepted, whatever it is doing.
//
// Any local process may connect, token or not, so what one can hold is bounded: at most
// `maxConnections` are open at once. A new connection beyond them takes the place of the oldest
// one still sending its head; while every open one is being answered, the new one is closed at
// once. Sockets are non-blocking and watched by the event loop; a connection whose head has
// already arrived when it is accepted is answered in the same turn.

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string_view>

#include <QObject>

#include "Entities/Common/Logger.hpp"
#include "Entities/Common/ServiceError.hpp"
#include "Entities/Services/Command/HTTPCommandServer.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class ConnectionAcceptor;

enum class LoopbackHTTPFailureCase { port };
constexpr std::string_view errorTypeName(LoopbackHTTPFailureCase) { return "LoopbackHTTPServer.Failure"; }
constexpr std::string_view errorCaseName(LoopbackHTTPFailureCase) { return "port"; }

class LoopbackHTTPServer : public QObject, public HTTPCommandServer {
  Q_OBJECT

 public:
  // `port(n)`: a port outside 0…65535.
  using Failure = ServiceError<LoopbackHTTPFailureCase>;

  static constexpr Duration connectionLimit = std::chrono::seconds(10);
  static constexpr std::size_t maxConnections = 128;

  explicit LoopbackHTTPServer(Clock& clock, QObject* parent = nullptr);
  ~LoopbackHTTPServer() override;

  // Throws Failure for a port outside 0…65535. A listener that cannot bind (the port is taken)
  // is reported to `onFailure` on the main thread right after, as a listener failing after its
  // start is.
  void start(std::int64_t port, Handler handler, std::function<void(std::string)> onFailure) override;
  void stop() override;

  // The port listened on (the one chosen by the system for port 0); nothing while stopped or
  // failed.
  std::optional<std::uint16_t> listeningPort() const;
  // Connections open now, whether still sending their head, waiting for the handler or taking
  // the response. Connections accepted before a stop stay until they end.
  std::size_t connectionCount() const { return connections_.size(); }

 private:
  class Connection;
  using Connections = std::list<std::shared_ptr<Connection>>;

  void accepted(int descriptor);
  void forget(Connections::iterator position);

  Clock& clock_;
  bool started_ = false;
  ConnectionAcceptor* acceptor_ = nullptr;
  std::shared_ptr<const Handler> handler_;
  Connections connections_;  // oldest first
  Logger logger_{"HTTP"};
};

}  // namespace tarnivox

#pragma once
// The transport of the local HTTP interface: a TCP listener on 127.0.0.1 only. Each connection's
// request head is gathered up to its blank line, handed to the handler on the main thread, and
// the handler's bytes are sent back as the only response before the connection closes.
//
// A buffer of 8192 bytes or more without the blank line is answered 413; a blank line that
// arrives in the read that crosses 8192 bytes is still handled. Every connection is closed at
// most 10 s (on the injected clock) after it was accepted, whatever it is doing.

#include <cstdint>
#include <optional>
#include <string_view>

#include <QObject>

#include "Entities/Common/Logger.hpp"
#include "Entities/Common/ServiceError.hpp"
#include "Entities/Services/Command/HTTPCommandServer.hpp"
#include "Entities/Services/Time/Clock.hpp"

class QTcpServer;
class QTcpSocket;

namespace tarnivox {

enum class LoopbackHTTPFailureCase { port };
constexpr std::string_view errorTypeName(LoopbackHTTPFailureCase) { return "LoopbackHTTPServer.Failure"; }
constexpr std::string_view errorCaseName(LoopbackHTTPFailureCase) { return "port"; }

class LoopbackHTTPServer : public QObject, public HTTPCommandServer {
  Q_OBJECT

 public:
  // `port(n)`: a port outside 0…65535.
  using Failure = ServiceError<LoopbackHTTPFailureCase>;

  static constexpr Duration connectionLimit = std::chrono::seconds(10);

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

 private:
  void acceptPending();
  void serve(QTcpSocket* socket);

  Clock& clock_;
  QTcpServer* listener_ = nullptr;
  Handler handler_;
  Logger logger_{"HTTP"};
};

}  // namespace tarnivox

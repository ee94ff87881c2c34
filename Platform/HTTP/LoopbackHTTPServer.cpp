#include "Platform/HTTP/LoopbackHTTPServer.hpp"

#include <algorithm>
#include <memory>

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "Entities/Command/HTTPControl.hpp"

namespace tarnivox {

namespace {

constexpr std::string_view kBlankLine = "\r\n\r\n";

bool holdsBlankLine(const Bytes& buffer) {
  return std::search(buffer.begin(), buffer.end(), kBlankLine.begin(), kBlankLine.end()) != buffer.end();
}

// Sends the connection's only response, then closes it once the bytes are out.
void sendFinal(QTcpSocket* socket, const Bytes& response) {
  socket->write(reinterpret_cast<const char*>(response.data()), static_cast<qint64>(response.size()));
  socket->disconnectFromHost();
}

// The handler's answer for one gathered head; dropped when the connection has ended meanwhile.
QCoro::Task<void> respond(QPointer<QTcpSocket> socket, HTTPCommandServer::Handler handler, Bytes request) {
  const Bytes response = co_await handler(std::move(request));
  if (socket && socket->state() == QAbstractSocket::ConnectedState) sendFinal(socket, response);
}

}  // namespace

LoopbackHTTPServer::LoopbackHTTPServer(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

LoopbackHTTPServer::~LoopbackHTTPServer() { stop(); }

void LoopbackHTTPServer::start(std::int64_t port, Handler handler, std::function<void(std::string)> onFailure) {
  stop();
  if (port < 0 || port > 65535) throw Failure(LoopbackHTTPFailureCase::port, static_cast<std::int32_t>(std::clamp<std::int64_t>(port, INT32_MIN, INT32_MAX)));
  handler_ = std::move(handler);
  listener_ = new QTcpServer(this);
  connect(listener_, &QTcpServer::newConnection, this, &LoopbackHTTPServer::acceptPending);
  if (!listener_->listen(QHostAddress::LocalHost, static_cast<quint16>(port))) {
    const std::string text = listener_->errorString().toStdString();
    logger_.error("HTTP listener failed: {}", text);
    // Reported after start returns, as a listener failing later is.
    QTimer::singleShot(0, this, [onFailure = std::move(onFailure), text] {
      if (onFailure) onFailure(text);
    });
    return;
  }
  logger_.notice("Listening on 127.0.0.1:{}", port);
}

void LoopbackHTTPServer::stop() {
  if (!listener_) return;
  listener_->close();
  listener_->deleteLater();
  listener_ = nullptr;
  handler_ = nullptr;
  logger_.notice("HTTP listener closed");
}

std::optional<std::uint16_t> LoopbackHTTPServer::listeningPort() const {
  if (!listener_ || !listener_->isListening()) return std::nullopt;
  return listener_->serverPort();
}

void LoopbackHTTPServer::acceptPending() {
  while (listener_ && listener_->hasPendingConnections()) serve(listener_->nextPendingConnection());
}

void LoopbackHTTPServer::serve(QTcpSocket* socket) {
  // The connection lives at most connectionLimit, then goes whatever it is doing. It is owned by
  // this server (not by the listener), so that stopping the listener leaves it to finish.
  socket->setParent(this);
  auto limit = std::make_shared<Timer>(clock_.schedule(connectionLimit, [socket] { socket->abort(); }));
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  connect(socket, &QObject::destroyed, this, [limit] { limit->reset(); });

  struct Gathering {
    Bytes buffer;
    bool done = false;
  };
  auto state = std::make_shared<Gathering>();
  // Reads what has arrived, at most maxHeadSize bytes a read, until the head is complete or
  // too long. The blank-line test comes first, so a head that ends in the read crossing the
  // limit is still handled.
  auto consume = [socket, state, handler = handler_] {
    char chunk[HTTPControl::maxHeadSize];
    while (!state->done && socket->bytesAvailable() > 0) {
      const auto count = socket->read(chunk, sizeof chunk);
      if (count <= 0) return;
      state->buffer.insert(state->buffer.end(), chunk, chunk + count);
      if (holdsBlankLine(state->buffer)) {
        state->done = true;
        respond(QPointer<QTcpSocket>(socket), handler, std::move(state->buffer));
      } else if (state->buffer.size() >= HTTPControl::maxHeadSize) {
        state->done = true;
        sendFinal(socket, HTTPControl::response(413, ""));
      }
    }
  };
  connect(socket, &QTcpSocket::readyRead, socket, consume);
  // The peer finished sending before the blank line: closed without a response.
  connect(socket, &QTcpSocket::readChannelFinished, socket, [socket, state, consume] {
    consume();
    if (!state->done) socket->abort();
  });
  connect(socket, &QTcpSocket::errorOccurred, socket, [socket](QAbstractSocket::SocketError error) {
    if (error != QAbstractSocket::RemoteHostClosedError && socket->state() != QAbstractSocket::UnconnectedState)
      socket->abort();
  });
  consume();
}

}  // namespace tarnivox

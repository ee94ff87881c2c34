#include "Platform/HTTP/LoopbackHTTPServer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include <QSocketNotifier>
#include <QTimer>

#include "Entities/Command/HTTPControl.hpp"
#include "Platform/Common/ConnectionAcceptor.hpp"

namespace tarnivox {

namespace {

constexpr std::string_view kBlankLine = "\r\n\r\n";

// Where the blank line ends in `buffer`, looking only where the bytes from `fresh` on can have
// completed it; nothing when it is not there.
std::optional<std::size_t> blankLineEnd(const Bytes& buffer, std::size_t fresh) {
  const auto from = fresh >= kBlankLine.size() - 1 ? fresh - (kBlankLine.size() - 1) : 0;
  const auto found = std::search(buffer.begin() + static_cast<std::ptrdiff_t>(from), buffer.end(),
                                 kBlankLine.begin(), kBlankLine.end());
  if (found == buffer.end()) return std::nullopt;
  return static_cast<std::size_t>(found - buffer.begin()) + kBlankLine.size();
}

const Bytes& tooLargeResponse() {
  static const Bytes response = HTTPControl::response(413, "");
  return response;
}

}  // namespace

// One accepted connection: gathers the head, has the handler answer it, sends the response and
// closes. The server's list holds it while it is open; the handler's task holds it only weakly,
// so a response that comes after the connection has ended is dropped. Every entry point (the
// event loop's reports, the time limit, the response) holds it for the length of its call, as
// the call may close it.
class LoopbackHTTPServer::Connection : public std::enable_shared_from_this<Connection> {
 public:
  enum class Stage { gathering, answering, sending, closed };

  Connection(LoopbackHTTPServer& server, int descriptor, std::shared_ptr<const Handler> handler)
      : server_(server), fd_(descriptor), handler_(std::move(handler)), accepted_(server.clock_.monotonicNow()) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { retireNotifier(); }

  Stage stage() const { return stage_; }
  void setPosition(Connections::iterator position) { position_ = position; }

  // Reads what has arrived, at most maxHeadSize bytes a read, until the head is complete or too
  // long. The blank-line test comes first, so a head that ends in the read crossing the limit is
  // still handled.
  void readAvailable() {
    const auto self = shared_from_this();
    std::array<std::uint8_t, HTTPControl::maxHeadSize> chunk;
    while (stage_ == Stage::gathering) {
      const auto count = ::recv(fd_, chunk.data(), chunk.size(), 0);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return watch(QSocketNotifier::Read);
      if (count <= 0) return close();  // the peer finished sending, or failed, before the blank line
      const auto fresh = head_.size();
      head_.insert(head_.end(), chunk.begin(), chunk.begin() + count);
      if (const auto end = blankLineEnd(head_, fresh)) {
        stage_ = Stage::answering;
        unreadInput_ = *end < head_.size();  // a body has begun
        retireNotifier();
        answer(weak_from_this(), handler_, std::move(head_));
        if (stage_ == Stage::answering) startLimit();  // the handler is still working
      } else if (head_.size() >= HTTPControl::maxHeadSize) {
        unreadInput_ = true;
        send(tooLargeResponse());
      }
    }
  }

  // Sends the connection's only response, then closes it once the bytes are out.
  void send(Bytes response) {
    stage_ = Stage::sending;
    response_ = std::move(response);
    writeAvailable();
  }

  // Closes the socket and leaves the server's list; nothing when already closed.
  void close() {
    if (stage_ == Stage::closed) return;
    stage_ = Stage::closed;
    retireNotifier();
    limit_.reset();
    ::close(fd_);
    server_.forget(position_);  // may drop the last owner: nothing after this
  }

 private:
  // Defined out of the class: Clang 14 cannot emit inline coroutines here.
  static QCoro::Task<void> answer(std::weak_ptr<Connection> connection, std::shared_ptr<const Handler> handler,
                                  Bytes head);

  void writeAvailable() {
    const auto self = shared_from_this();
    while (written_ < response_.size()) {
      const auto count = ::send(fd_, response_.data() + written_, response_.size() - written_, MSG_NOSIGNAL);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return watch(QSocketNotifier::Write);
      if (count <= 0) break;  // the client is gone
      written_ += static_cast<std::size_t>(count);
    }
    if (written_ == response_.size() && unreadInput_) discardArrivedInput();
    close();
  }

  // Closing a socket with unread bytes resets the connection, and the client may then lose the
  // response on its way: bytes that have already come (the rest of a head past the limit, a
  // body) are read away first.
  void discardArrivedInput() {
    std::array<std::uint8_t, 4096> discarded;
    for (int reads = 0; reads < 16 && ::recv(fd_, discarded.data(), discarded.size(), MSG_DONTWAIT) > 0; ++reads) {
    }
  }

  // Waits for the event loop to report the socket ready for `type`, within the time limit.
  void watch(QSocketNotifier::Type type) {
    startLimit();
    if (notifier_ && notifier_->type() == type) return;
    retireNotifier();
    notifier_ = new QSocketNotifier(fd_, type);
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [weak = weak_from_this(), type] {
      const auto connection = weak.lock();
      if (!connection) return;
      if (type == QSocketNotifier::Read)
        connection->readAvailable();
      else
        connection->writeAvailable();
    });
  }

  // The notifier may be the one reporting right now: it goes once the report is over.
  void retireNotifier() {
    if (!notifier_) return;
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
  }

  // The connection is closed connectionLimit after it was accepted, whatever it is doing. Only
  // a connection that has to wait needs the timer.
  void startLimit() {
    if (limit_) return;
    auto& clock = server_.clock_;
    limit_ = clock.schedule(accepted_ + connectionLimit - clock.monotonicNow(), [weak = weak_from_this()] {
      if (const auto connection = weak.lock()) connection->close();
    });
  }

  LoopbackHTTPServer& server_;
  int fd_;
  std::shared_ptr<const Handler> handler_;
  Instant accepted_;
  Connections::iterator position_;
  Stage stage_ = Stage::gathering;
  Bytes head_;
  bool unreadInput_ = false;
  Bytes response_;
  std::size_t written_ = 0;
  QSocketNotifier* notifier_ = nullptr;
  Timer limit_;
};

QCoro::Task<void> LoopbackHTTPServer::Connection::answer(std::weak_ptr<Connection> connection,
                                                         std::shared_ptr<const Handler> handler, Bytes head) {
  Bytes response = co_await (*handler)(std::move(head));
  if (const auto alive = connection.lock(); alive && alive->stage() == Stage::answering) alive->send(std::move(response));
}

LoopbackHTTPServer::LoopbackHTTPServer(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

LoopbackHTTPServer::~LoopbackHTTPServer() {
  stop();
  while (!connections_.empty()) {
    const auto connection = connections_.front();
    connection->close();
  }
}

void LoopbackHTTPServer::start(std::int64_t port, Handler handler, std::function<void(std::string)> onFailure) {
  stop();
  if (port < 0 || port > 65535)
    throw Failure(LoopbackHTTPFailureCase::port, static_cast<std::int32_t>(std::clamp<std::int64_t>(port, INT32_MIN, INT32_MAX)));
  started_ = true;
  handler_ = std::make_shared<const Handler>(std::move(handler));

  const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int result = descriptor < 0 ? -1 : 0;
  if (result == 0) {
    // Ports of connections that are still closing (TIME_WAIT) do not keep a new listener out.
    const int on = 1;
    result = ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  }
  if (result == 0) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    result = ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  if (result == 0) result = ::listen(descriptor, static_cast<int>(maxConnections));
  if (result != 0) {
    const std::string text = std::strerror(errno);
    if (descriptor >= 0) ::close(descriptor);
    logger_.error("HTTP listener failed: {}", text);
    // Reported after start returns, as a listener failing later is.
    QTimer::singleShot(0, this, [onFailure = std::move(onFailure), text] {
      if (onFailure) onFailure(text);
    });
    return;
  }
  acceptor_ = new ConnectionAcceptor(descriptor, clock_, [this](int accepted) { this->accepted(accepted); }, this);
  logger_.notice("Listening on 127.0.0.1:{}", port);
}

void LoopbackHTTPServer::stop() {
  if (!started_) return;
  started_ = false;
  if (acceptor_) std::exchange(acceptor_, nullptr)->shutDown();
  handler_.reset();
  logger_.notice("HTTP listener closed");
}

std::optional<std::uint16_t> LoopbackHTTPServer::listeningPort() const {
  if (!acceptor_) return std::nullopt;
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (::getsockname(acceptor_->socket(), reinterpret_cast<sockaddr*>(&address), &size) != 0) return std::nullopt;
  return ntohs(address.sin_port);
}

void LoopbackHTTPServer::accepted(int descriptor) {
  if (connections_.size() >= maxConnections) {
    const auto idle = std::find_if(connections_.begin(), connections_.end(),
                                   [](const auto& connection) { return connection->stage() == Connection::Stage::gathering; });
    if (idle == connections_.end()) {
      ::close(descriptor);  // every open connection is being answered
      return;
    }
    const auto oldest = *idle;
    oldest->close();
  }
  const auto connection = std::make_shared<Connection>(*this, descriptor, handler_);
  connection->setPosition(connections_.insert(connections_.end(), connection));
  connection->readAvailable();  // a head that came with the connection is answered at once
}

void LoopbackHTTPServer::forget(Connections::iterator position) { connections_.erase(position); }

}  // namespace tarnivox

#include "Platform/Command/UnixSocketCommandServer.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <QPointer>
#include <QSocketNotifier>

#include "Platform/Common/ConnectionAcceptor.hpp"

namespace tarnivox {

namespace {

[[noreturn]] void fail(int code) { throw UnixSocketCommandServer::Failure(UnixSocketFailureCase::socket, code); }

// The words of the first non-empty line; nothing when it is not a JSON array of strings.
std::optional<std::vector<std::string>> firstRequest(const Bytes& received) {
  auto begin = received.begin();
  while (begin != received.end() && *begin == '\n') ++begin;
  if (begin == received.end()) return std::nullopt;
  const auto end = std::find(begin, received.end(), std::uint8_t('\n'));
  return ControlProtocol::decodeRequest(std::span(&*begin, static_cast<std::size_t>(end - begin)));
}

}  // namespace

// One accepted connection: gathers the request, has the handler answer it, writes the reply and
// closes. Owned by the server (as its child); deletes itself when done.
class UnixSocketCommandServer::Connection : public QObject {
 public:
  Connection(int descriptor, Handler handler, Clock& clock, UnixSocketCommandServer* server)
      : QObject(server), fd_(descriptor), handler_(std::move(handler)), clock_(clock) {
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readAvailable(); });
    deadline_ = clock_.schedule(timeLimit, [this] { finishReading(); });
    // A client writes its request as soon as it is connected: what is there already is read now,
    // a turn of the event loop sooner than its report.
    readAvailable();
  }
  ~Connection() override {
    deadline_.reset();
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  void readAvailable() {
    std::uint8_t scratch[4096];
    while (true) {
      if (std::find(received_.begin(), received_.end(), std::uint8_t('\n')) != received_.end() ||
          received_.size() > readLimit)
        return finishReading();
      const auto count = ::recv(fd_, scratch, sizeof scratch, 0);
      if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return finishReading();
      received_.insert(received_.end(), scratch, scratch + count);
    }
  }

  void finishReading() {
    if (reading_ == false) return;
    reading_ = false;
    deadline_.reset();
    notifier_->setEnabled(false);
    answer(QPointer<Connection>(this), handler_, firstRequest(received_));
  }

  // Defined out of the class: Clang 14 cannot emit inline coroutines here.
  static QCoro::Task<void> answer(QPointer<Connection> self, Handler handler,
                                  std::optional<std::vector<std::string>> arguments);

  void send(Bytes reply) {
    pending_ = std::move(reply);
    notifier_->deleteLater();
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { writeAvailable(); });
    deadline_ = clock_.schedule(timeLimit, [this] { close(); });
    writeAvailable();
  }

  void writeAvailable() {
    while (written_ < pending_.size()) {
      const auto count = ::send(fd_, pending_.data() + written_, pending_.size() - written_, MSG_NOSIGNAL);
      if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;  // the client is gone
      written_ += static_cast<std::size_t>(count);
    }
    close();
  }

  void close() {
    deadline_.reset();
    notifier_->setEnabled(false);
    ::close(fd_);
    fd_ = -1;
    deleteLater();
  }

  int fd_;
  Handler handler_;
  Clock& clock_;
  QSocketNotifier* notifier_ = nullptr;
  Timer deadline_;
  Bytes received_;
  bool reading_ = true;
  Bytes pending_;
  std::size_t written_ = 0;
};

QCoro::Task<void> UnixSocketCommandServer::Connection::answer(QPointer<Connection> self, Handler handler,
                                                               std::optional<std::vector<std::string>> arguments) {
  ControlProtocol::Reply reply{2, std::string(unreadableText)};
  if (arguments) reply = co_await handler(std::move(*arguments));
  if (self) self->send(ControlProtocol::encode(reply));
}

void UnixSocketCommandServer::prepareFolder(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0) fail(errno);
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) fail(EPERM);
  if ((status.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) fail(errno);
}

int UnixSocketCommandServer::listenPrivately(const std::filesystem::path& path) {
  const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (descriptor < 0) fail(errno);
  if (!ControlProtocol::fitsSocketAddress(path)) {
    ::close(descriptor);
    fail(ENAMETOOLONG);
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);

  // Bound under a mask of 0177 so the file is 0600 from its first moment.
  const mode_t previousMask = ::umask(0177);
  int result = ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::umask(previousMask);
  if (result == 0) result = ::chmod(path.c_str(), 0600);
  if (result == 0) result = ::listen(descriptor, 8);
  if (result != 0) {
    const int code = errno;
    ::close(descriptor);
    fail(code);
  }
  return descriptor;
}

UnixSocketCommandServer::UnixSocketCommandServer(std::filesystem::path url, Clock& clock, QObject* parent)
    : QObject(parent), url_(std::move(url)), clock_(clock) {}

UnixSocketCommandServer::~UnixSocketCommandServer() { stop(); }

void UnixSocketCommandServer::start(Handler handler) {
  stop();
  prepareFolder(url_.parent_path());
  ::unlink(url_.c_str());  // a stale socket from an earlier run
  const int descriptor = listenPrivately(url_);
  handler_ = std::move(handler);
  acceptor_ = new ConnectionAcceptor(descriptor, clock_, [this](int accepted) { this->accepted(accepted); }, this);
  logger_.notice("Listening on {}", url_.string());
}

void UnixSocketCommandServer::stop() {
  if (!acceptor_) return;
  std::exchange(acceptor_, nullptr)->shutDown();
  handler_ = nullptr;
  ::unlink(url_.c_str());
  logger_.notice("Control socket closed");
}

void UnixSocketCommandServer::serveWaiting() {
  if (acceptor_) acceptor_->acceptWaiting();
}

void UnixSocketCommandServer::accepted(int descriptor) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer ||
      peer.uid != ::getuid()) {
    logger_.error("Control socket: refused a peer of another user");
    ::close(descriptor);
    return;
  }
  new Connection(descriptor, handler_, clock_, this);
}

}  // namespace tarnivox

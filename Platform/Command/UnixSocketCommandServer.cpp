#include "Platform/Command/UnixSocketCommandServer.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <QPointer>

#include "Platform/Common/ConnectionAcceptor.hpp"
#include "Platform/Common/SocketStream.hpp"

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
      : QObject(server), stream_(new SocketStream(descriptor, this)), handler_(std::move(handler)), clock_(clock) {
    deadline_ = clock_.schedule(timeLimit, [this] { finishReading(); });
    // A client writes its request as soon as it is connected: what is there already is read now,
    // a turn of the event loop sooner than its report.
    stream_->read([this] {
      const auto& received = stream_->received();
      if (!stream_->ended() && received.size() <= readLimit &&
          std::find(received.begin(), received.end(), std::uint8_t('\n')) == received.end())
        return true;
      finishReading();
      return false;
    });
  }

 private:
  void finishReading() {
    if (reading_ == false) return;
    reading_ = false;
    deadline_.reset();
    stream_->stopReading();
    answer(QPointer<Connection>(this), handler_, firstRequest(stream_->received()));
  }

  // Defined out of the class: Clang 14 cannot emit inline coroutines here.
  static QCoro::Task<void> answer(QPointer<Connection> self, Handler handler,
                                  std::optional<std::vector<std::string>> arguments);

  void send(Bytes reply) {
    deadline_ = clock_.schedule(timeLimit, [this] { close(); });
    stream_->write(std::move(reply), [this](bool) { close(); });
  }

  void close() {
    deadline_.reset();
    stream_->close();
    deleteLater();
  }

  SocketStream* stream_;
  Handler handler_;
  Clock& clock_;
  Timer deadline_;
  bool reading_ = true;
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

namespace {

// The address of the local socket at `path`; none when the path does not fit one whole.
std::optional<sockaddr_un> socketAddress(const std::filesystem::path& path) {
  if (!ControlProtocol::fitsSocketAddress(path)) return std::nullopt;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
  return address;
}

}  // namespace

int UnixSocketCommandServer::listenPrivately(const std::filesystem::path& path) {
  const auto address = socketAddress(path);
  if (!address) fail(ENAMETOOLONG);
  const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (descriptor < 0) fail(errno);

  // Bound under a mask of 0177 so the file is 0600 from its first moment.
  const mode_t previousMask = ::umask(0177);
  int result = ::bind(descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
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

int UnixSocketCommandServer::connectLocally(const std::filesystem::path& path) {
  const auto address = socketAddress(path);
  if (!address) {
    errno = ENAMETOOLONG;
    return -1;
  }
  while (true) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return -1;
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) return descriptor;
    const int code = errno;
    ::close(descriptor);
    errno = code;
    if (code != EINTR) return -1;
  }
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
  if (!peerIsOwnUser(descriptor)) {
    logger_.error("Control socket: refused a peer of another user");
    ::close(descriptor);
    return;
  }
  new Connection(descriptor, handler_, clock_, this);
}

}  // namespace tarnivox

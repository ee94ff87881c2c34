#include "App/SingleInstance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

#include <QMetaObject>

#include "Entities/Command/ControlProtocol.hpp"
#include "Entities/Common/ControlCharacters.hpp"
#include "Platform/Command/UnixSocketCommandServer.hpp"
#include "Platform/Common/ConnectionAcceptor.hpp"
#include "Platform/Common/SocketStream.hpp"

namespace tarnivox {

namespace {

pid_t readPid(int fd) {
  char text[32] = {};
  const auto count = ::pread(fd, text, sizeof text - 1, 0);
  if (count <= 0) return 0;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(text, text + count, pid);
  return error == std::errc() && pid > 0 ? pid : 0;
}

}  // namespace

// One connection of a later launch, in the first copy: gathers the links up to the empty line,
// answers "ok", closes and hands the links on. Deletes itself.
class SingleInstance::Connection : public QObject {
 public:
  Connection(int descriptor, SingleInstance& owner)
      : QObject(&owner), stream_(new SocketStream(descriptor, this)), owner_(owner) {
    deadline_ = owner_.clock_.schedule(connectionLimit, [this] { drop("took too long"); });
    stream_->read([this] { return read(); });
  }

 private:
  // Whether to read on.
  bool read() {
    const auto& received = stream_->received();
    if (received.size() > readLimit) {
      drop("sent too much");
      return false;
    }
    auto links = requestedLinks(
        QByteArray::fromRawData(reinterpret_cast<const char*>(received.data()), static_cast<qsizetype>(received.size())));
    if (!links) {
      // A peer that stops sending before its empty line has handed nothing over.
      if (stream_->ended()) close();
      return true;
    }
    stream_->write(Bytes{'o', 'k', '\n'}, [this](bool) { close(); });
    if (owner_.onLinks) owner_.onLinks(std::move(*links));
    return false;
  }

  void drop(const char* why) {
    owner_.logger_.error("Dropped a hand-over connection that {}", why);
    close();
  }

  void close() {
    deadline_.reset();
    stream_->close();
    deleteLater();
  }

  SocketStream* stream_;
  SingleInstance& owner_;
  Timer deadline_;
};

QByteArray SingleInstance::request(const std::vector<std::string>& links, std::size_t* dropped) {
  QByteArray out;
  std::size_t left = 0;
  // One link is one line: a link that holds a line feed (or any control character) would reach
  // the first copy as other links, so it is not handed over at all.
  for (const auto& link : links) {
    if (hasControlCharacter(link)) {
      ++left;
      continue;
    }
    out += QByteArray::fromStdString(link) + '\n';
  }
  out += '\n';
  if (dropped) *dropped = left;
  return out;
}

std::optional<std::vector<std::string>> SingleInstance::requestedLinks(const QByteArray& received) {
  const auto end = received.indexOf("\n\n");
  const bool emptyRequest = received.startsWith('\n');
  if (end < 0 && !emptyRequest) return std::nullopt;
  std::vector<std::string> links;
  if (emptyRequest) return links;
  // No link holds a control character; a line with one is dropped before it reaches the log.
  for (const auto& line : received.left(end).split('\n')) {
    std::string link = line.toStdString();
    if (!link.empty() && !hasControlCharacter(link)) links.push_back(std::move(link));
  }
  return links;
}

SingleInstance::SingleInstance(std::filesystem::path folder, Clock& clock, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), clock_(clock) {
  try {
    UnixSocketCommandServer::prepareFolder(folder_);
  } catch (const std::exception& error) {
    logger_.error("Cannot use the instance folder: {}", error.what());
    return;
  }
  const auto lockPath = folder_ / "instance.lock";
  lockFD_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFD_ < 0) {
    logger_.error("Cannot open the instance lock: {}", std::strerror(errno));
    return;
  }
  if (::flock(lockFD_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      isFirst_ = false;
      runningPid_ = readPid(lockFD_);
    } else {
      logger_.error("Cannot take the instance lock: {}", std::strerror(errno));
    }
    ::close(lockFD_);
    lockFD_ = -1;
    return;
  }
  const auto pid = std::to_string(::getpid());
  if (::ftruncate(lockFD_, 0) != 0 || ::pwrite(lockFD_, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
    logger_.error("Cannot write the process id into the instance lock: {}", std::strerror(errno));
  listen();
}

SingleInstance::~SingleInstance() {
  if (acceptor_) {
    std::exchange(acceptor_, nullptr)->shutDown();
    ::unlink(socketPath().c_str());
  }
  if (lockFD_ >= 0) ::close(lockFD_);
}

void SingleInstance::listen() {
  const auto path = socketPath();
  if (!ControlProtocol::fitsSocketAddress(path)) {
    logger_.error("The instance socket path is too long for a socket address: {}", path.string());
    return;
  }
  // We hold the lock: a socket file here is left over from a copy that ended without removing it.
  ::unlink(path.c_str());
  try {
    const int descriptor = UnixSocketCommandServer::listenPrivately(path);
    acceptor_ = new ConnectionAcceptor(descriptor, clock_, [this](int accepted) { accept(accepted); }, this);
  } catch (const std::exception& error) {
    logger_.error("Cannot listen on the instance socket: {}", error.what());
  }
}

void SingleInstance::accept(int descriptor) {
  if (!peerIsOwnUser(descriptor)) {
    logger_.error("Refused a hand-over from a process of another user");
    ::close(descriptor);
    return;
  }
  new Connection(descriptor, *this);
}

void SingleInstance::handOver(std::vector<std::string> links, std::function<void()> finished) {
  finished_ = std::move(finished);
  std::size_t dropped = 0;
  const auto wire = request(links, &dropped);
  request_.assign(wire.begin(), wire.end());
  for (std::size_t i = 0; i < dropped; ++i)
    logger_.error("Dropped a link holding a control character; not handing it over");
  fallback_ = clock_.schedule(fallback, [this] { finish(); });
  // From the event loop, so that `finished` never runs before this returns: a caller that quits
  // the loop from it would otherwise quit a loop that has not begun, and wait in it for ever.
  QMetaObject::invokeMethod(this, [this] { connectOnce(); }, Qt::QueuedConnection);
}

void SingleInstance::connectOnce() {
  if (!finished_) return;
  if (client_) std::exchange(client_, nullptr)->deleteLater();
  const int descriptor = UnixSocketCommandServer::connectLocally(socketPath());
  if (descriptor < 0) {
    // The first copy may not listen yet, or not take more connections now: try again until the
    // fallback.
    retry_ = clock_.schedule(retryInterval, [this] { connectOnce(); });
    return;
  }
  client_ = new SocketStream(descriptor, this);
  if (!peerIsOwnUser(descriptor)) {
    logger_.error("The instance socket belongs to another user; not handing over");
    return finish();
  }
  client_->write(request_);
  // The answer is one line; a first copy that closes before it is done with the hand-over too.
  client_->read([this] {
    const auto& answer = client_->received();
    if (!client_->ended() && std::find(answer.begin(), answer.end(), std::uint8_t('\n')) == answer.end()) return true;
    finish();
    return false;
  });
}

void SingleInstance::finish() {
  if (!finished_) return;
  fallback_.reset();
  retry_.reset();
  if (client_) client_->close();
  auto finished = std::move(finished_);
  finished_ = nullptr;
  finished();
}

}  // namespace tarnivox

#include "App/SingleInstance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include <QLocalSocket>
#include <QPointer>

#include "Entities/Command/ControlProtocol.hpp"
#include "Entities/Common/ControlCharacters.hpp"
#include "Platform/Command/UnixSocketCommandServer.hpp"
#include "Platform/Common/ConnectionAcceptor.hpp"

namespace tarnivox {

namespace {

// Whether the process at the other end of a local socket runs as this user.
bool isOwnUser(qintptr descriptor) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return descriptor >= 0 &&
         ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         size == sizeof peer && peer.uid == ::getuid();
}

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
// hands them on, answers "ok" and closes. Deletes itself.
class SingleInstance::Connection : public QObject {
 public:
  Connection(QLocalSocket* socket, SingleInstance& owner) : QObject(&owner), socket_(socket), owner_(owner) {
    socket_->setParent(this);
    connect(socket_, &QLocalSocket::readyRead, this, [this] { read(); });
    connect(socket_, &QLocalSocket::disconnected, this, [this] { deleteLater(); });
    deadline_ = owner_.clock_.schedule(connectionLimit, [this] { drop("took too long"); });
    read();
  }

 private:
  void read() {
    if (done_) return;
    received_ += socket_->readAll();
    if (received_.size() > static_cast<qsizetype>(readLimit)) return drop("sent too much");
    auto links = requestedLinks(received_);
    if (!links) return;
    done_ = true;
    deadline_.reset();
    socket_->write("ok\n");
    socket_->flush();
    socket_->disconnectFromServer();
    if (owner_.onLinks) owner_.onLinks(std::move(*links));
  }

  void drop(const char* why) {
    owner_.logger_.error("Dropped a hand-over connection that {}", why);
    done_ = true;
    deadline_.reset();
    socket_->abort();
    deleteLater();
  }

  QLocalSocket* socket_;
  SingleInstance& owner_;
  QByteArray received_;
  Timer deadline_;
  bool done_ = false;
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
  if (!isOwnUser(descriptor)) {
    logger_.error("Refused a hand-over from a process of another user");
    ::close(descriptor);
    return;
  }
  auto* socket = new QLocalSocket(this);
  if (!socket->setSocketDescriptor(descriptor)) {
    logger_.error("Cannot take a hand-over connection: {}", socket->errorString().toStdString());
    ::close(descriptor);
    delete socket;
    return;
  }
  new Connection(socket, *this);
}

void SingleInstance::handOver(std::vector<std::string> links, std::function<void()> finished) {
  finished_ = std::move(finished);
  std::size_t dropped = 0;
  request_ = request(links, &dropped);
  for (std::size_t i = 0; i < dropped; ++i)
    logger_.error("Dropped a link holding a control character; not handing it over");
  fallback_ = clock_.schedule(fallback, [this] { finish(); });
  connectOnce();
}

void SingleInstance::connectOnce() {
  if (!finished_) return;
  if (client_) client_->deleteLater();
  client_ = new QLocalSocket(this);
  answer_.clear();
  const QPointer<QLocalSocket> socket = client_;
  connect(client_, &QLocalSocket::connected, this, [this, socket] {
    if (socket != client_) return;
    if (!isOwnUser(client_->socketDescriptor())) {
      logger_.error("The instance socket belongs to another user; not handing over");
      client_->abort();
      return finish();
    }
    client_->write(request_);
  });
  connect(client_, &QLocalSocket::readyRead, this, [this, socket] {
    if (socket != client_) return;
    answer_ += client_->readAll();
    if (answer_.contains('\n')) finish();
  });
  connect(client_, &QLocalSocket::errorOccurred, this, [this, socket](QLocalSocket::LocalSocketError error) {
    if (socket != client_ || !finished_) return;
    if (error == QLocalSocket::PeerClosedError) return finish();
    // The first copy may not listen yet: try again until the fallback.
    retry_ = clock_.schedule(retryInterval, [this] { connectOnce(); });
  });
  client_->connectToServer(QString::fromStdString(socketPath().string()));
}

void SingleInstance::finish() {
  if (!finished_) return;
  fallback_.reset();
  retry_.reset();
  auto finished = std::move(finished_);
  finished_ = nullptr;
  finished();
}

}  // namespace tarnivox

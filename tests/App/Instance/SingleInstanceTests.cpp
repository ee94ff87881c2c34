#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include <QFile>
#include <QLocalSocket>
#include <QProcess>

#include "App/SingleInstance.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Support/EventLoop.hpp"
#include "Support/TempDir.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

using Links = std::vector<std::string>;

sockaddr_un addressOf(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// A client of the local socket at `path`; -1 when it cannot connect.
int connectTo(const std::filesystem::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const auto address = addressOf(path);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  ::close(fd);
  return -1;
}

// Whether the peer has read everything sent on `fd` (a local socket counts what it sent and the
// peer has not read yet). Waiting for it after each piece makes the peer read them one by one.
bool allTaken(int fd) {
  int queued = -1;
  return ::ioctl(fd, SIOCOUTQ, &queued) == 0 && queued == 0;
}

// Sends `bytes` whole while the event loop serves the other end; false when the peer went away
// first.
bool sendAll(int fd, std::string_view bytes) {
  std::size_t sent = 0;
  bool gone = false;
  testing::pumpUntil([&] {
    while (!gone && sent < bytes.size()) {
      const auto count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (count < 0 && (errno == EAGAIN || errno == EINTR)) return false;
      if (count <= 0) gone = true;
      if (count > 0) sent += static_cast<std::size_t>(count);
    }
    return true;
  });
  return sent == bytes.size();
}

// Sends `bytes` and waits until the peer has read them, as one piece of what it receives.
void sendPiece(int fd, std::string_view bytes) {
  ASSERT_TRUE(sendAll(fd, bytes));
  ASSERT_TRUE(testing::pumpUntil([&] { return allTaken(fd); }));
}

struct Arrived {
  std::string bytes;
  bool closed = false;  // the peer closed its side (or the connection failed)
};

// What arrives on `fd` while the event loop serves the other end, until `enough` holds for it or
// the peer closes.
Arrived receive(int fd, const std::function<bool(const std::string&)>& enough) {
  Arrived arrived;
  testing::pumpUntil([&] {
    char buffer[4096];
    while (!arrived.closed) {
      const auto count = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0 && errno == EAGAIN) break;
      if (count <= 0) arrived.closed = true;
      if (count > 0) arrived.bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return arrived.closed || enough(arrived.bytes);
  });
  return arrived;
}

Arrived receiveUntilClosed(int fd) {
  return receive(fd, [](const std::string&) { return false; });
}

bool endsRequest(const std::string& bytes) { return bytes.ends_with("\n\n"); }

// Stands in for a first copy: holds the instance lock as one does, and listens only when told, so
// that a later copy's side of the hand-over can be watched byte by byte.
class StandInFirstCopy {
 public:
  explicit StandInFirstCopy(const std::filesystem::path& folder) : socket_(folder / "instance.sock") {
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    lock_ = ::open((folder / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_EQ(::flock(lock_, LOCK_EX | LOCK_NB), 0);
  }
  ~StandInFirstCopy() {
    if (listener_ >= 0) ::close(listener_);
    ::close(lock_);
  }
  StandInFirstCopy(const StandInFirstCopy&) = delete;
  StandInFirstCopy& operator=(const StandInFirstCopy&) = delete;

  // Listens with room for `backlog` waiting connections (0 leaves room for one).
  void listen(int backlog = 8) { listener_ = bindSocket(backlog); }
  // A socket file nobody listens on, as a copy that ended without removing it leaves.
  void leaveStaleSocket() { ::close(bindSocket(-1)); }
  // The next connection, once it has come while the event loop ran; -1 when none came.
  int accept() {
    int connection = -1;
    testing::pumpUntil([&] {
      if (connection < 0) connection = acceptNow();
      return connection >= 0;
    });
    return connection;
  }
  // A connection waiting now; -1 when there is none.
  int acceptNow() const { return ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK); }

 private:
  int bindSocket(int backlog) {
    ::unlink(socket_.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const auto address = addressOf(socket_);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    if (backlog >= 0) {
      EXPECT_EQ(::listen(fd, backlog), 0);
    }
    return fd;
  }

  std::filesystem::path socket_;
  int lock_ = -1;
  int listener_ = -1;
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  std::filesystem::path folder() const { return dir.path("io.tarnivox.Tarnivox").toStdString(); }

  testing::TempDir dir;
  VirtualClock clock;
};

TEST_F(SingleInstanceTest, ALaterCopyHandsItsLinksToTheFirstInOrder) {
  SingleInstance first(folder(), clock);
  ASSERT_TRUE(first.isFirst());
  std::vector<Links> received;
  first.onLinks = [&](Links links) { received.push_back(std::move(links)); };

  SingleInstance second(folder(), clock);
  EXPECT_FALSE(second.isFirst());
  EXPECT_EQ(second.runningPid(), ::getpid());
  int finished = 0;
  second.handOver({"tarnivox://open/desk", "tarnivox://preset/Вечер"}, [&] { ++finished; });
  ASSERT_TRUE(testing::pumpUntil([&] { return finished > 0; }));
  const std::vector<Links> expected{Links{"tarnivox://open/desk", "tarnivox://preset/Вечер"}};
  EXPECT_EQ(received, expected);

  // The fallback that follows does not finish the hand-over a second time.
  clock.advance(3s);
  testing::pumpFor(50);
  EXPECT_EQ(finished, 1);

  struct stat status {};
  ASSERT_EQ(::lstat(folder().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(SingleInstanceTest, AHandOverWithoutLinksStillReachesTheFirstCopy) {
  SingleInstance first(folder(), clock);
  std::vector<Links> received;
  first.onLinks = [&](Links links) { received.push_back(std::move(links)); };
  SingleInstance second(folder(), clock);
  bool finished = false;
  second.handOver({}, [&] { finished = true; });
  ASSERT_TRUE(testing::pumpUntil([&] { return finished; }));
  const std::vector<Links> expected{Links{}};
  EXPECT_EQ(received, expected);
}

TEST_F(SingleInstanceTest, WithNobodyListeningTheLaterCopyGivesUpAtTheFallback) {
  // The lock is held, but its holder has no socket yet (or any more).
  SingleInstance first(folder(), clock);
  ::unlink(first.socketPath().c_str());
  SingleInstance second(folder(), clock);
  ASSERT_FALSE(second.isFirst());
  bool finished = false;
  second.handOver({"tarnivox://open/desk"}, [&] { finished = true; });
  for (int step = 0; step < 19; ++step) {
    clock.advance(100ms);
    testing::pumpFor(5);
  }
  EXPECT_FALSE(finished);
  clock.advance(100ms);
  EXPECT_TRUE(finished);
}

TEST_F(SingleInstanceTest, TheFirstCopyRemovesItsSocketAndFreesTheLockWhenItEnds) {
  std::filesystem::path socket;
  {
    SingleInstance first(folder(), clock);
    socket = first.socketPath();
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(socket)));
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(socket)));
  SingleInstance next(folder(), clock);
  EXPECT_TRUE(next.isFirst());
}

TEST_F(SingleInstanceTest, AStaleSocketFileDoesNotKeepTheNextFirstCopyFromListening) {
  std::filesystem::create_directories(folder());
  {
    QFile stale(QString::fromStdString((folder() / "instance.sock").string()));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  }
  SingleInstance first(folder(), clock);
  std::vector<Links> received;
  first.onLinks = [&](Links links) { received.push_back(std::move(links)); };
  SingleInstance second(folder(), clock);
  bool finished = false;
  second.handOver({"tarnivox://open/pult"}, [&] { finished = true; });
  ASSERT_TRUE(testing::pumpUntil([&] { return finished; }));
  EXPECT_EQ(received.size(), 1u);
}

TEST_F(SingleInstanceTest, LinesWithControlCharactersAreDropped) {
  SingleInstance first(folder(), clock);
  std::vector<Links> received;
  first.onLinks = [&](Links links) { received.push_back(std::move(links)); };
  SingleInstance second(folder(), clock);
  bool finished = false;
  second.handOver({"tarnivox://open/desk\r", "tarnivox://open/\x1b[31mpult", "tarnivox://open/pult"},
                  [&] { finished = true; });
  ASSERT_TRUE(testing::pumpUntil([&] { return finished; }));
  const std::vector<Links> expected{Links{"tarnivox://open/pult"}};
  EXPECT_EQ(received, expected);
}

// One argument is one link: a link holding a line feed must not reach the first copy as two.
TEST_F(SingleInstanceTest, ALinkHoldingAControlCharacterIsNotHandedOverAndNeverSplits) {
  ScopedLogCapture log;
  SingleInstance first(folder(), clock);
  std::vector<Links> received;
  first.onLinks = [&](Links links) { received.push_back(std::move(links)); };
  SingleInstance second(folder(), clock);
  bool finished = false;
  second.handOver({"tarnivox://open/desk\ntarnivox://preset/Чужой", "tarnivox://open/pult",
                   "tarnivox://open/desk\xC2\x85tarnivox://preset/Чужой"},
                  [&] { finished = true; });
  ASSERT_TRUE(testing::pumpUntil([&] { return finished; }));
  const std::vector<Links> expected{Links{"tarnivox://open/pult"}};
  EXPECT_EQ(received, expected);
  const std::string dropped = "Dropped a link holding a control character; not handing it over";
  EXPECT_EQ(log.messages("App"), (std::vector<std::string>{dropped, dropped}));

  // The first copy drops such a line from any client, also a C1 control (U+0085, next line).
  QLocalSocket client;
  client.connectToServer(QString::fromStdString(first.socketPath().string()));
  ASSERT_TRUE(client.waitForConnected(2000));
  client.write("tarnivox://open/desk\xC2\x85tarnivox://preset/x\ntarnivox://open/desk\n\n");
  ASSERT_TRUE(testing::pumpUntil([&] { return received.size() == 2; }));
  EXPECT_EQ(received[1], Links{"tarnivox://open/desk"});
}

TEST_F(SingleInstanceTest, AnEndlessRequestIsDroppedUnread) {
  SingleInstance first(folder(), clock);
  bool called = false;
  first.onLinks = [&](Links) { called = true; };
  QLocalSocket client;
  client.connectToServer(QString::fromStdString(first.socketPath().string()));
  ASSERT_TRUE(client.waitForConnected(2000));
  // More than 64 KiB of one line that never ends.
  client.write(QByteArray(SingleInstance::readLimit + 4096, 'x'));
  ASSERT_TRUE(testing::pumpUntil([&] { return client.state() == QLocalSocket::UnconnectedState; }));
  EXPECT_FALSE(called);
}

TEST_F(SingleInstanceTest, AConnectionThatSendsNothingIsClosedAfterItsTimeLimit) {
  SingleInstance first(folder(), clock);
  QLocalSocket client;
  client.connectToServer(QString::fromStdString(first.socketPath().string()));
  ASSERT_TRUE(client.waitForConnected(2000));
  testing::pumpFor(50);
  clock.advance(SingleInstance::connectionLimit - 1ms);
  testing::pumpFor(50);
  EXPECT_EQ(client.state(), QLocalSocket::ConnectedState);
  clock.advance(1ms);
  EXPECT_TRUE(testing::pumpUntil([&] { return client.state() == QLocalSocket::UnconnectedState; }));
}

// However the request is split on its way, the first copy takes it whole, once its empty line
// has come, and only then.
TEST_F(SingleInstanceTest, ARequestSentOneByteAtATimeIsTakenWhole) {
  SingleInstance first(folder(), clock);
  std::vector<Links> received;
  first.onLinks = [&](Links links) { received.push_back(std::move(links)); };
  const int client = connectTo(first.socketPath());
  ASSERT_GE(client, 0);
  const std::string request = "tarnivox://open/desk\ntarnivox://preset/Вечер\n\n";
  for (std::size_t i = 0; i + 1 < request.size(); ++i) {
    sendPiece(client, request.substr(i, 1));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(received.empty()) << "taken after byte " << i;
  }
  ASSERT_TRUE(sendAll(client, "\n"));
  ASSERT_TRUE(testing::pumpUntil([&] { return !received.empty(); }));
  const std::vector<Links> expected{Links{"tarnivox://open/desk", "tarnivox://preset/Вечер"}};
  EXPECT_EQ(received, expected);
  const auto answer = receiveUntilClosed(client);
  EXPECT_EQ(answer.bytes, "ok\n");
  EXPECT_TRUE(answer.closed);
  ::close(client);
}

// A client that stops sending before its empty line hands nothing over: its connection is closed
// without an answer, and the next hand-over is served.
TEST_F(SingleInstanceTest, AClientThatClosesBeforeItsEmptyLineHandsNothingOver) {
  ScopedLogCapture log;
  SingleInstance first(folder(), clock);
  std::vector<Links> received;
  first.onLinks = [&](Links links) { received.push_back(std::move(links)); };
  const int client = connectTo(first.socketPath());
  ASSERT_GE(client, 0);
  ASSERT_TRUE(sendAll(client, "tarnivox://open/desk\n"));
  ::shutdown(client, SHUT_WR);
  const auto answer = receiveUntilClosed(client);
  EXPECT_TRUE(answer.closed);
  EXPECT_EQ(answer.bytes, "");
  ::close(client);
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(log.messages("App").empty());

  SingleInstance second(folder(), clock);
  bool finished = false;
  second.handOver({"tarnivox://open/pult"}, [&] { finished = true; });
  ASSERT_TRUE(testing::pumpUntil([&] { return finished; }));
  const std::vector<Links> expected{Links{"tarnivox://open/pult"}};
  EXPECT_EQ(received, expected);
}

// A connection gets readLimit bytes: a request of exactly that many is served, one byte more is
// dropped unanswered.
TEST_F(SingleInstanceTest, ARequestIsServedUpToTheReadLimitAndDroppedPastIt) {
  const std::string prefix = "tarnivox://open/";
  for (const std::size_t size : {SingleInstance::readLimit, SingleInstance::readLimit + 1}) {
    SCOPED_TRACE(size);
    ScopedLogCapture log;
    SingleInstance first(folder(), clock);
    std::vector<Links> received;
    first.onLinks = [&](Links links) { received.push_back(std::move(links)); };
    const std::string link = prefix + std::string(size - prefix.size() - 2, 'x');
    const int client = connectTo(first.socketPath());
    ASSERT_GE(client, 0);
    sendAll(client, link + "\n\n");  // the first copy may close before it has everything
    const auto answer = receiveUntilClosed(client);
    ::close(client);
    EXPECT_TRUE(answer.closed);
    if (size <= SingleInstance::readLimit) {
      EXPECT_EQ(answer.bytes, "ok\n");
      EXPECT_EQ(received, std::vector<Links>{Links{link}});
    } else {
      EXPECT_EQ(answer.bytes, "");
      EXPECT_TRUE(received.empty());
      EXPECT_EQ(log.messages("App"), std::vector<std::string>{"Dropped a hand-over connection that sent too much"});
    }
  }
}

TEST_F(SingleInstanceTest, TheAnswerMayArriveInPieces) {
  StandInFirstCopy standIn(folder());
  standIn.listen();
  SingleInstance second(folder(), clock);
  ASSERT_FALSE(second.isFirst());
  int finished = 0;
  second.handOver({"tarnivox://open/desk"}, [&] { ++finished; });
  const int peer = standIn.accept();
  ASSERT_GE(peer, 0);
  EXPECT_EQ(receive(peer, endsRequest).bytes, "tarnivox://open/desk\n\n");
  for (const std::string_view piece : {"o", "k"}) {
    sendPiece(peer, piece);
    if (HasFatalFailure()) return;
    EXPECT_EQ(finished, 0) << "finished after " << piece;
  }
  ASSERT_TRUE(sendAll(peer, "\n"));
  ASSERT_TRUE(testing::pumpUntil([&] { return finished > 0; }));
  clock.advance(SingleInstance::fallback);
  testing::pumpFor(20);
  EXPECT_EQ(finished, 1);
  ::close(peer);
}

// A request larger than the socket takes at once goes out whole, the rest as the first copy reads.
TEST_F(SingleInstanceTest, ARequestLargerThanTheSocketTakesAtOnceArrivesWhole) {
  StandInFirstCopy standIn(folder());
  standIn.listen();
  SingleInstance second(folder(), clock);
  Links links;
  for (int i = 0; i < 4000; ++i) links.push_back("tarnivox://open/desk?" + std::to_string(i) + std::string(500, 'x'));
  bool finished = false;
  second.handOver(links, [&] { finished = true; });
  const int peer = standIn.accept();
  ASSERT_GE(peer, 0);
  const auto request = SingleInstance::request(links).toStdString();
  const auto arrived = receive(peer, endsRequest);
  EXPECT_EQ(arrived.bytes.size(), request.size());
  EXPECT_TRUE(arrived.bytes == request);
  ASSERT_TRUE(sendAll(peer, "ok\n"));
  EXPECT_TRUE(testing::pumpUntil([&] { return finished; }));
  ::close(peer);
}

TEST_F(SingleInstanceTest, AFirstCopyThatClosesWithoutAnsweringEndsTheHandOver) {
  StandInFirstCopy standIn(folder());
  standIn.listen();
  SingleInstance second(folder(), clock);
  int finished = 0;
  second.handOver({"tarnivox://open/desk"}, [&] { ++finished; });
  const int peer = standIn.accept();
  ASSERT_GE(peer, 0);
  EXPECT_EQ(receive(peer, endsRequest).bytes, "tarnivox://open/desk\n\n");
  ::close(peer);
  // Well before the fallback: the clock has not moved.
  EXPECT_TRUE(testing::pumpUntil([&] { return finished > 0; }));
  clock.advance(SingleInstance::fallback);
  EXPECT_EQ(finished, 1);
}

// While the first copy cannot take the connection yet, a later copy tries again every
// retryInterval, and hands over as soon as it can, before the fallback.
TEST_F(SingleInstanceTest, ALaterCopyTriesAgainUntilTheFirstCopyTakesConnections) {
  enum class Obstacle { noSocketFile, nobodyListening, fullBacklog };
  for (const auto obstacle : {Obstacle::noSocketFile, Obstacle::nobodyListening, Obstacle::fullBacklog}) {
    SCOPED_TRACE(static_cast<int>(obstacle));
    const auto instanceFolder = folder() / std::to_string(static_cast<int>(obstacle));
    StandInFirstCopy standIn(instanceFolder);
    int waiting = -1;
    if (obstacle == Obstacle::nobodyListening) standIn.leaveStaleSocket();
    if (obstacle == Obstacle::fullBacklog) {
      standIn.listen(0);
      waiting = connectTo(instanceFolder / "instance.sock");  // takes the only place
      ASSERT_GE(waiting, 0);
    }
    SingleInstance second(instanceFolder, clock);
    ASSERT_FALSE(second.isFirst());
    bool finished = false;
    second.handOver({"tarnivox://open/desk"}, [&] { finished = true; });
    for (int step = 0; step < 3; ++step) {
      clock.advance(SingleInstance::retryInterval);
      testing::pumpFor(5);
    }
    EXPECT_FALSE(finished);

    if (obstacle == Obstacle::fullBacklog) {
      const int first = standIn.acceptNow();
      EXPECT_GE(first, 0);
      EXPECT_LT(standIn.acceptNow(), 0) << "the later copy got in despite the full backlog";
      ::close(first);
      ::close(waiting);
    } else {
      standIn.listen();
    }
    clock.advance(SingleInstance::retryInterval);
    const int peer = standIn.accept();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(receive(peer, endsRequest).bytes, "tarnivox://open/desk\n\n");
    ASSERT_TRUE(sendAll(peer, "ok\n"));
    EXPECT_TRUE(testing::pumpUntil([&] { return finished; }));
    ::close(peer);
  }
}

// Only the peer check stands between another user's process and the first copy here: the file
// modes are loosened.
TEST_F(SingleInstanceTest, AHandOverFromAProcessOfAnotherUserIsRefused) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  if (!testing::hasProgram("socat") || !testing::hasProgram("setpriv")) GTEST_SKIP() << "needs socat and setpriv";
  SingleInstance first(folder(), clock);
  bool called = false;
  first.onLinks = [&](Links) { called = true; };
  for (const auto& path : {first.socketPath(), folder(), std::filesystem::path(dir.path().toStdString())})
    ::chmod(path.c_str(), 0777);
  ScopedLogCapture log;
  const auto result = testing::runProcess(
      "setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "socat", "-t", "6", "-",
                  "UNIX-CONNECT:" + QString::fromStdString(first.socketPath().string())},
      "tarnivox://open/desk\n\n");
  EXPECT_TRUE(result.output.isEmpty()) << result.output.toStdString();
  EXPECT_FALSE(called);
  EXPECT_EQ(log.messages("App"), std::vector<std::string>{"Refused a hand-over from a process of another user"});
}

TEST_F(SingleInstanceTest, AnInstanceSocketOfAnotherUserIsHandedNothing) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
  if (!testing::hasProgram("socat") || !testing::hasProgram("setpriv")) GTEST_SKIP() << "needs socat and setpriv";
  StandInFirstCopy standIn(folder());
  for (const auto& path : {folder(), std::filesystem::path(dir.path().toStdString())}) ::chmod(path.c_str(), 0777);
  const auto socket = folder() / "instance.sock";
  QProcess listener;
  listener.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "socat", "-u",
                             "UNIX-LISTEN:" + QString::fromStdString(socket.string()), "-"});
  ASSERT_TRUE(testing::pumpUntil([&] { return std::filesystem::exists(std::filesystem::symlink_status(socket)); }));

  ScopedLogCapture log;
  SingleInstance second(folder(), clock);
  ASSERT_FALSE(second.isFirst());
  bool finished = false;
  second.handOver({"tarnivox://open/desk"}, [&] { finished = true; });
  // Never before handOver returns (the application quits its event loop from it), and then at
  // once: the virtual clock stands still, so it is not the fallback.
  EXPECT_FALSE(finished);
  ASSERT_TRUE(testing::pumpUntil([&] { return finished; }));
  EXPECT_EQ(log.messages("App"),
            std::vector<std::string>{"The instance socket belongs to another user; not handing over"});
  EXPECT_TRUE(testing::pumpUntil([&] { return listener.state() == QProcess::NotRunning; }));
  EXPECT_TRUE(listener.readAllStandardOutput().isEmpty());
  listener.kill();
  listener.waitForFinished(2000);
}

TEST_F(SingleInstanceTest, AFolderThatIsALinkIsNotUsed) {
  const auto elsewhere = dir.path("elsewhere").toStdString();
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directory_symlink(elsewhere, folder());
  SingleInstance first(folder(), clock);
  // It runs as the first copy, without taking a lock or listening through the link.
  EXPECT_TRUE(first.isFirst());
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

}  // namespace
}  // namespace tarnivox

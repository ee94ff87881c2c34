/*
 * Runs a UnixSocketCommandServer on a real socket in a temporary folder and talks to it as a
 * client would. The server works on the main thread through the event loop, so clients that block
 * sit on threads of their own or in other processes while the test pumps events. A request passes
 * from the socket to the handler given to start, and its reply is compared byte for byte with the
 * encoded form. Time limits run on a VirtualClock, so they pass when a test advances it and not by
 * waiting.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <thread>

#include <QFile>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/Command/UnixSocketCommandServer.hpp"
#include "Platform/Common/ConnectionAcceptor.hpp"
#include "Support/DescriptorExhaustion.hpp"
#include "Support/EventLoop.hpp"
#include "Support/SocketReading.hpp"
#include "Support/TempDir.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

using Reply = ControlProtocol::Reply;
// The one reply expected for input that cannot be parsed, grows past the limit or does not arrive
// in time.
const Reply unreadable{2, "Не удалось прочитать запрос"};

// Uses lstat, so a symbolic link is reported itself and not what it points to. The file type is
// masked off, and a path that cannot be examined gives 0.
mode_t modeOf(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 07777;
}

// A client on a thread of its own (the server runs on this test's main thread): connects, writes
// `request`, optionally shuts its sending side, and reads to the end of the stream.
std::future<std::string> exchange(const std::filesystem::path& socket, std::string request, bool shutDown = true) {
  // The lambda owns copies of the path and the request, as it may still be running after the
  // caller's arguments are gone. The future's destructor waits for this thread, so a test should
  // await the reply before it ends.
  return std::async(std::launch::async, [socket, request = std::move(request), shutDown] {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most one byte less than the array into a zeroed address keeps the terminating
    // NUL.
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return std::string("connect failed");
    }
    std::size_t sent = 0;
    while (sent < request.size()) {
      // send may take just a part, hence the loop. MSG_NOSIGNAL turns a connection closed by the
      // server into an error return; SIGPIPE would end the whole test process.
      const auto count = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      // A failed send is not reported here: the server may stop reading early and still answer,
      // and that answer is read below.
      if (count <= 0) break;
      sent += static_cast<std::size_t>(count);
    }
    // Closes the sending direction alone, so the server sees the end of the request while the
    // reply can still come back.
    if (shutDown) ::shutdown(fd, SHUT_WR);
    std::string reply = testing::readUntilClosed(fd);
    ::close(fd);
    return reply;
  });
}

// Pumps events while waiting, because blocking on the future would stop the server, which needs
// this same thread. The second check covers a pump that ended without a reply.
std::string await(std::future<std::string>& reply) {
  testing::pumpUntil([&] { return reply.wait_for(0s) == std::future_status::ready; });
  return reply.wait_for(0s) == std::future_status::ready ? reply.get() : "no reply";
}

// The exact bytes the server is expected to send for `reply`, for comparison with what a client
// read.
std::string line(const Reply& reply) {
  const auto bytes = ControlProtocol::encode(reply);
  return {bytes.begin(), bytes.end()};
}

class UnixSocketCommandServerTest : public ::testing::Test {
 protected:
  // The two folders above the socket do not exist at first, so start has to create them unless a
  // test does so itself.
  std::filesystem::path socketPath() const { return dir.path().toStdString() + "/support/io.tarnivox.Tarnivox/control.sock"; }

  // Keeps the words of each request and answers with their number, so a reply of "ok 2" shows that
  // two words arrived. It reaches the fixture through `this`, so a server must not call it once
  // the test is over.
  CommandServer::Handler recordingHandler() {
    return [this](std::vector<std::string> words) -> QCoro::Task<Reply> {
      requests.push_back(words);
      co_return Reply{0, "ok " + std::to_string(words.size())};
    };
  }

  testing::TempDir dir;
  VirtualClock clock;
  std::vector<std::vector<std::string>> requests;
};

TEST_F(UnixSocketCommandServerTest, ServesOneRequestPerConnectionFromASocketOnlyTheUserCanReach) {
  UnixSocketCommandServer server(socketPath(), clock);
  server.start(recordingHandler());
  EXPECT_EQ(modeOf(socketPath()) & 0777, 0600u);
  EXPECT_TRUE(S_ISSOCK(modeOf(socketPath()) | S_IFSOCK));
  EXPECT_EQ(modeOf(socketPath().parent_path()) & 0777, 0700u);

  // The client leaves its sending side open, so the line feed alone has to end the request.
  auto reply = exchange(socketPath(), "[\"list\"]\n", false);
  EXPECT_EQ(await(reply), line(Reply{0, "ok 1"}));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], std::vector<std::string>{"list"});
}

// Requests sent while the application starts are answered when it asks, before its event loop
// runs: a request already there is read as its connection is taken; one still to come is read
// when the event loop reports it.
TEST_F(UnixSocketCommandServerTest, WaitingRequestsAreServedWithoutTheEventLoop) {
  UnixSocketCommandServer server(socketPath(), clock);
  server.start(recordingHandler());
  // A connect to a listening Unix socket completes once it is queued, before the server accepts
  // it, so the main thread can do this without the event loop.
  const auto connected = [&] {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath().c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return fd;
  };
  const std::string request = "[\"list\"]\n";
  const int early = connected();
  ASSERT_EQ(::send(early, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  const int late = connected();

  server.serveWaiting();
  ASSERT_EQ(requests.size(), 1u);
  // A blocking read on the server's own thread: it returns because serveWaiting has already sent
  // the reply and closed the connection.
  EXPECT_EQ(testing::readUntilClosed(early), line(Reply{0, "ok 1"}));
  ::close(early);

  ASSERT_EQ(::send(late, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  // serveWaiting found nothing to read on this connection, so the event loop has to deliver the
  // request.
  testing::pumpUntil([&] { return requests.size() == 2; });
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_EQ(testing::readUntilClosed(late), line(Reply{0, "ok 1"}));
  ::close(late);
}

TEST_F(UnixSocketCommandServerTest, SocatGetsExactlyOneReplyLineAndThenTheEndOfTheStream) {
  if (!testing::hasProgram("socat")) GTEST_SKIP() << "socat is not installed (scripts/setup.sh)";
  UnixSocketCommandServer server(socketPath(), clock);
  server.start([](std::vector<std::string>) -> QCoro::Task<Reply> { co_return Reply{0, "Main: 1920×1080"}; });

  // With "-t 6" socat waits up to six seconds for the other direction once its input has ended, so
  // the reply is not cut off.
  const auto result = testing::runProcess(
      "socat", {"-t", "6", "-", "UNIX-CONNECT:" + QString::fromStdString(socketPath().string())}, "[\"list\"]\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
  // Written out in full instead of through line(), so a change in the encoding itself would fail
  // here.
  EXPECT_EQ(result.output.toStdString(), "{\"status\":0,\"text\":\"Main: 1920×1080\"}\n");

  const auto bad = testing::runProcess(
      "socat", {"-t", "6", "-", "UNIX-CONNECT:" + QString::fromStdString(socketPath().string())}, "[1,2]\n");
  EXPECT_EQ(bad.output.toStdString(), line(unreadable));
}

TEST_F(UnixSocketCommandServerTest, UnreadableRequestsGetStatusTwo) {
  UnixSocketCommandServer server(socketPath(), clock);
  server.start(recordingHandler());
  // In turn: numbers in place of strings, an empty line, no data at all, an object, a nested array
  // and plain text. The last is a valid array without a line feed, which is accepted because the
  // client's shutdown ends it.
  for (const std::string request : {"[1,2]\n", "\n", "", "{}\n", "[\"a\", [\"b\"]]\n", "not json\n", "[\"list\"]"}) {
    auto reply = exchange(socketPath(), request);
    const auto expected = request == "[\"list\"]" ? line(Reply{0, "ok 1"}) : line(unreadable);
    EXPECT_EQ(await(reply), expected) << "request: " << request;
  }
  EXPECT_EQ(requests.size(), 1u);  // only the request without its line feed, after shutdown
}

TEST_F(UnixSocketCommandServerTest, OnlyTheFirstLineIsAnswered) {
  UnixSocketCommandServer server(socketPath(), clock);
  server.start(recordingHandler());
  // The empty first line is passed over, the array after it is served, and the third line is
  // dropped without a reply.
  auto reply = exchange(socketPath(), "\n[\"a\",\"b\"]\n[\"c\"]\n", false);
  EXPECT_EQ(await(reply), line(Reply{0, "ok 2"}));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], (std::vector<std::string>{"a", "b"}));
}

// A reply larger than the socket takes at once goes out whole, the rest as the client reads.
TEST_F(UnixSocketCommandServerTest, AReplyLargerThanTheSocketTakesAtOnceArrivesWhole) {
  UnixSocketCommandServer server(socketPath(), clock);
  const Reply large{0, std::string(1'000'000, 'x')};
  server.start([&](std::vector<std::string>) -> QCoro::Task<Reply> { co_return large; });
  auto reply = exchange(socketPath(), "[\"list\"]\n", false);
  const auto received = await(reply);
  EXPECT_EQ(received.size(), line(large).size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print a million characters twice; the
  // size check above gives the readable hint.
  EXPECT_TRUE(received == line(large));
}

TEST_F(UnixSocketCommandServerTest, ReadingStopsAfterTheLimitWithoutALineFeed) {
  UnixSocketCommandServer server(socketPath(), clock);
  server.start(recordingHandler());
  // A valid array longer than the limit, never ended by a line feed, the sender still open.
  std::string request = "[\"" + std::string(70'000, 'x') + "\"]";
  // The request has 70,004 bytes. The client does not shut its side and the clock stands still, so
  // neither an end of stream nor the time limit can bring the answer, just the length.
  auto reply = exchange(socketPath(), request, false);
  EXPECT_EQ(await(reply), line(unreadable));
  EXPECT_TRUE(requests.empty());
}

TEST_F(UnixSocketCommandServerTest, ASilentClientIsAnsweredAfterFiveSeconds) {
  UnixSocketCommandServer server(socketPath(), clock);
  server.start(recordingHandler());
  auto reply = exchange(socketPath(), "", false);
  // The clock must not move before this: the limit counts from the moment the server takes the
  // connection, so time advanced earlier would not count towards it.
  ASSERT_TRUE(testing::pumpUntil([&] { return clock.pendingCount() == 1; }));  // accepted: its time limit runs
  EXPECT_NE(reply.wait_for(0s), std::future_status::ready);
  // Stops 100 ms short of the five seconds, then pumps so that a reply sent too early would have
  // time to arrive.
  clock.advance(4900ms);
  testing::pumpFor(100);
  EXPECT_NE(reply.wait_for(0s), std::future_status::ready);
  clock.advance(100ms);
  EXPECT_EQ(await(reply), line(unreadable));
}

TEST_F(UnixSocketCommandServerTest, AStaleFileIsReplacedAndStopRemovesTheSocket) {
  // Binding a Unix socket fails when its path already exists, so start has to remove the leftover
  // file first.
  std::filesystem::create_directories(socketPath().parent_path());
  QFile stale(QString::fromStdString(socketPath().string()));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  UnixSocketCommandServer server(socketPath(), clock);
  server.start(recordingHandler());
  EXPECT_TRUE(std::filesystem::is_socket(socketPath()));
  // Captures from here on, so the messages of start are left out and the two stops must yield a
  // single line.
  ScopedLogCapture log;
  server.stop();
  server.stop();
  // symlink_status looks at the path itself, so even a dangling link left there would count as
  // existing.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(socketPath())));
  EXPECT_EQ(log.messages("ControlSocket"), std::vector<std::string>{"Control socket closed"});
}

TEST_F(UnixSocketCommandServerTest, StartingTwiceLeavesOneWorkingListener) {
  UnixSocketCommandServer server(socketPath(), clock);
  server.start(recordingHandler());
  server.start(recordingHandler());
  EXPECT_TRUE(server.isListening());
  // A connection through the path shows that the second start left a socket file with a live
  // listener behind it.
  auto reply = exchange(socketPath(), "[\"x\"]\n");
  EXPECT_EQ(await(reply), line(Reply{0, "ok 1"}));
}

TEST_F(UnixSocketCommandServerTest, APathThatFillsTheAddressBindsAndOneByteMoreFails) {
  const std::string folder = dir.path().toStdString() + "/";
  const std::size_t room = ControlProtocol::socketAddressSize - 1;  // bytes before the NUL
  // Keeps the unsigned subtraction below from wrapping when the temporary folder has a long path.
  ASSERT_LT(folder.size() + 10, room);
  // Fills the path to exactly `room` bytes: a folder of 40 bytes with room for 100 would get 60
  // letters.
  const std::string fits = folder + std::string(room - folder.size(), 's');
  UnixSocketCommandServer server(fits, clock);
  EXPECT_NO_THROW(server.start(recordingHandler()));
  server.stop();

  const std::string tooLong = fits + "s";
  UnixSocketCommandServer longer(tooLong, clock);
  try {
    longer.start(recordingHandler());
    FAIL() << "a path too long for the address bound";
  } catch (const UnixSocketCommandServer::Failure& failure) {
    // The long path has to be refused with ENAMETOOLONG; a shortened one would bind a socket under
    // another name.
    EXPECT_EQ(failure, UnixSocketCommandServer::Failure(UnixSocketFailureCase::socket, ENAMETOOLONG));
  }
  EXPECT_FALSE(longer.isListening());
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tooLong)));
}

TEST_F(UnixSocketCommandServerTest, AFolderOfAnotherKindIsRefused) {
  // The socket's folder is a link to a folder elsewhere: the socket must not follow it.
  const auto elsewhere = dir.path().toStdString() + "/elsewhere";
  std::filesystem::create_directories(elsewhere);
  // Creates the folders above the socket's own folder and leaves that one out, so that the link
  // can take its place.
  std::filesystem::create_directories(socketPath().parent_path().parent_path());
  std::filesystem::create_directory_symlink(elsewhere, socketPath().parent_path());
  UnixSocketCommandServer server(socketPath(), clock);
  EXPECT_THROW(server.start(recordingHandler()), UnixSocketCommandServer::Failure);
  EXPECT_FALSE(std::filesystem::exists(elsewhere + "/control.sock"));
}

TEST_F(UnixSocketCommandServerTest, APeerOfAnotherUserIsClosedWithoutAReply) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  if (!testing::hasProgram("socat") || !testing::hasProgram("setpriv")) GTEST_SKIP() << "needs socat and setpriv";
  UnixSocketCommandServer server(socketPath(), clock);
  server.start(recordingHandler());
  // Loosen the file modes so that only the peer check stands between the other user and the
  // handler.
  for (auto path = socketPath(); path != dir.path().toStdString(); path = path.parent_path()) ::chmod(path.c_str(), 0777);
  ::chmod(dir.path().toStdString().c_str(), 0777);

  ScopedLogCapture log;
  // Group rights are dropped along with the user id, so the client keeps none of root's groups.
  const auto result = testing::runProcess(
      "setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "socat", "-t", "6", "-",
                  "UNIX-CONNECT:" + QString::fromStdString(socketPath().string())},
      "[\"list\"]\n");
  // Not even the reply for unreadable requests is sent; the connection just ends.
  EXPECT_TRUE(result.output.isEmpty()) << result.output.toStdString();
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(log.messages("ControlSocket"), std::vector<std::string>{"Control socket: refused a peer of another user"});
}

TEST_F(UnixSocketCommandServerTest, WithNoDescriptorLeftAcceptingWaitsOnTheClockInsteadOfSpinning) {
  UnixSocketCommandServer server(socketPath(), clock);
  server.start(recordingHandler());
  // Opened before the descriptors run out: the client needs its own, and the shortage is meant to
  // hit the server's accept.
  const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath().c_str(), sizeof address.sun_path - 1);
  // Connecting and sending need no new descriptor in the client, and the queue of the listening
  // socket holds the request until the server can accept it. The request is 9 bytes long with its
  // line feed.
  testing::expectAcceptingToWaitOnTheClock(clock, [&] {
    return ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
           ::send(client, "[\"list\"]\n", 9, MSG_NOSIGNAL) == 9;
  });
  // A fatal failure inside the helper leaves just the helper, so the test has to stop by itself.
  if (HasFatalFailure()) return;
  testing::pumpFor(50);
  EXPECT_TRUE(requests.empty());  // no new try before the back-off ends

  // The back-off ends, and the next try finds the connection still queued with its request already
  // sent.
  clock.advance(ConnectionAcceptor::backOff);
  // Reads on another thread because await has to pump the server on this one.
  auto reply = std::async(std::launch::async, [client] {
    std::string received = testing::readUntilClosed(client);
    ::close(client);
    return received;
  });
  EXPECT_EQ(await(reply), line(Reply{0, "ok 1"}));
}

}  // namespace
}  // namespace tarnivox

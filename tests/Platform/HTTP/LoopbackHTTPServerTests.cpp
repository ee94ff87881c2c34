/*
 * Drives a LoopbackHTTPServer over real TCP sockets within one process. The server works on the
 * test thread's event loop, so blocking clients read on threads of their own while the test pumps
 * the loop until their futures are ready. Time limits and slow answers run on a VirtualClock, so a
 * test first waits until the server has reached the wanted state and only then advances the clock.
 * The fixture's handlers leave their traces in its members, which the tests compare with what the
 * clients received.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <thread>

#include <QNetworkInterface>
#include <QTcpSocket>

#include "Entities/Command/HTTPControl.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/Common/ConnectionAcceptor.hpp"
#include "Platform/HTTP/LoopbackHTTPServer.hpp"
#include "Support/DescriptorExhaustion.hpp"
#include "Support/EventLoop.hpp"
#include "Support/SocketReading.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

// A blocking client socket connected to `address`:`port`; -1 when the connection is refused.
int connectTo(std::uint16_t port, const char* address = "127.0.0.1") {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  ::inet_pton(AF_INET, address, &to.sin_addr);
  // The kernel completes the handshake for a listening socket by itself, so this returns on the
  // test thread even though the server has not accepted the connection yet.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a send to a closed peer into an error return; the SIGPIPE it would
    // otherwise raise ends the whole test process.
    const auto count = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count <= 0) return;
    // A send may take only part of the bytes, so the rest goes round again.
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

// A client on its own thread: sends the bytes (optionally shutting its side), reads to the end.
std::future<std::string> exchange(std::uint16_t port, std::string bytes, bool shutDown = false,
                                  const char* address = "127.0.0.1") {
  return std::async(std::launch::async, [=] {
    const int fd = connectTo(port, address);
    if (fd < 0) return std::string("connect failed");
    sendAll(fd, bytes);
    // Closing only the sending side tells the server that no more bytes will come, while the reply
    // can still be read.
    if (shutDown) ::shutdown(fd, SHUT_WR);
    std::string reply = testing::readUntilClosed(fd);
    ::close(fd);
    return reply;
  });
}

// What the server sends on a connected client socket, read on a thread of its own to the end.
std::future<std::string> replyOn(int client) {
  // The thread takes over the descriptor and closes it at the end, so the caller must neither use
  // nor close `client` after this call.
  return std::async(std::launch::async, [client] {
    std::string reply = testing::readUntilClosed(client);
    ::close(client);
    return reply;
  });
}

// A wait of zero only polls. It depends on launch::async above: a deferred task would never report
// ready and would not start by being polled.
bool ready(std::future<std::string>& reply) { return reply.wait_for(0s) == std::future_status::ready; }

std::string await(std::future<std::string>& reply) {
  // Blocking in get() straight away would stop the event loop that the server needs for its
  // answer. If the pumping gives up, "no reply" makes the comparison fail with a readable value.
  // get() empties the future, so each reply can be awaited once.
  testing::pumpUntil([&] { return ready(reply); });
  return ready(reply) ? reply.get() : "no reply";
}

// The server's end of a client's connection, both in this process: the socket whose peer is the
// client's own address; -1 while the server has not accepted it (or has closed it).
int serverEndOf(int client) {
  sockaddr_in own{};
  socklen_t size = sizeof own;
  if (::getsockname(client, reinterpret_cast<sockaddr*>(&own), &size) != 0) return -1;
  // The entries are named by descriptor number. getpeername fails for files and for the listening
  // socket, which leaves connected sockets to compare by address and port.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    sockaddr_in peer{};
    size = sizeof peer;
    if (fd != client && ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 && size == sizeof peer &&
        peer.sin_family == AF_INET && peer.sin_port == own.sin_port && peer.sin_addr.s_addr == own.sin_addr.s_addr)
      return fd;
  }
  return -1;
}

// Bytes that have arrived on a socket and are not read yet.
std::size_t unreadBytes(int fd) {
  int count = 0;
  // A failed call counts as nothing unread, so a socket that the server has closed looks the same
  // as one it has drained.
  return ::ioctl(fd, FIONREAD, &count) == 0 ? static_cast<std::size_t>(count) : 0;
}

// Sends `parts` so that the server gets each one whole in a read of its own, whatever the kernel
// does with the bytes: a part is sent while the event loop stands still and is let through only
// once it has all arrived; the next part follows once the server has read it.
void sendInReads(int client, const std::vector<std::string>& parts) {
  int server = -1;
  ASSERT_TRUE(testing::pumpUntil([&] { return (server = serverEndOf(client)) >= 0; }));
  for (const auto& part : parts) {
    sendAll(client, part);
    // Sleeping instead of pumping keeps the server from reading a part that is only half there.
    // The 10,000 rounds of 1 ms bound the wait at roughly ten seconds.
    for (int wait = 0; unreadBytes(server) < part.size() && wait < 10'000; ++wait)
      std::this_thread::sleep_for(1ms);
    ASSERT_EQ(unreadBytes(server), part.size());
    ASSERT_TRUE(testing::pumpUntil([&] { return unreadBytes(server) == 0; }));
  }
}

// Whether the server has closed its end of a client's connection.
bool closedByServer(int client) {
  char byte = 0;
  // Peeking leaves the byte for a later reader, and MSG_DONTWAIT returns at once. A count of 0 is
  // an orderly end, EAGAIN is an open connection with nothing to read, and another error, such as
  // a reset, counts as closed.
  const auto count = ::recv(client, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
  return count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Gives a test a running server with the recording handler. Tests that need other answers call
// start again on the same port, which replaces the handler.
class LoopbackHTTPServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system choose a free port, so the number has to be read back from the
    // server.
    server.start(0, recordingHandler(), [this](std::string text) { failures.push_back(text); });
    ASSERT_TRUE(server.listeningPort());
    port = *server.listeningPort();
  }

  HTTPCommandServer::Handler recordingHandler() {
    return [this](Bytes request) -> QCoro::Task<Bytes> {
      // Recorded before the answer is made, so a client that has received "handled" proves that
      // its request is already in the list.
      requests.push_back(text(request));
      co_return HTTPControl::response(200, "handled");
    };
  }

  // Answers after 5 s on the clock, counting the requests it has begun to answer.
  HTTPCommandServer::Handler slowHandler() {
    return [this](Bytes) -> QCoro::Task<Bytes> {
      // Counted before the sleep, so a test can wait until a request is inside the handler before
      // it moves the clock.
      ++answering;
      co_await clock.sleep(5s);
      co_return HTTPControl::response(200, "slow");
    };
  }

  VirtualClock clock;
  // Members are built in declaration order, so the clock has to stand before the server that is
  // built from it.
  LoopbackHTTPServer server{clock};
  int answering = 0;
  std::uint16_t port = 0;
  std::vector<std::string> requests;
  std::vector<std::string> failures;
};

TEST_F(LoopbackHTTPServerTest, AHeadInOnePacketReachesTheHandlerOnceWithEverythingThatCameWithIt) {
  // "rest" comes after the blank line but in the same read, and the handler is expected to get it
  // too: the request is what was read, not just the head.
  const std::string head = "GET /list HTTP/1.1\r\nHost: x\r\n\r\nrest";
  const int client = connectTo(port);
  sendInReads(client, {head});
  auto reply = replyOn(client);
  EXPECT_EQ(await(reply), text(HTTPControl::response(200, "handled")));
  EXPECT_EQ(requests, std::vector<std::string>{head});
}

TEST_F(LoopbackHTTPServerTest, AHeadSplitOverPacketsIsGatheredUntilTheBlankLine) {
  const int client = connectTo(port);
  // The second part ends a line but not the head. Only the third brings the empty line, and the
  // handler then gets the three parts joined.
  sendInReads(client, {"GET /list HT", "TP/1.1\r\n", "\r\n"});
  auto reply = replyOn(client);
  EXPECT_EQ(await(reply), text(HTTPControl::response(200, "handled")));
  EXPECT_EQ(requests, std::vector<std::string>{"GET /list HTTP/1.1\r\n\r\n"});
}

TEST_F(LoopbackHTTPServerTest, NineThousandBytesWithoutABlankLineGet413) {
  auto reply = exchange(port, "GET /" + std::string(9'000, 'a'));
  const auto answer = await(reply);
  EXPECT_THAT(answer, ::testing::StartsWith("HTTP/1.1 413 Content Too Large\r\n"));
  EXPECT_THAT(answer, ::testing::EndsWith("\r\n\r\nContent Too Large\n"));
  EXPECT_TRUE(requests.empty());
}

TEST_F(LoopbackHTTPServerTest, ABlankLineInTheReadThatCrossesTheLimitIsStillHandled) {
  const std::string first = "GET /list HTTP/1.1\r\n";
  // `first` has 20 bytes, so the filler is 8,167 long: the head is 8,190 bytes before the closing
  // four and 8,194 with them. The server has to look for the blank line before it applies the
  // limit, or this request would get 413.
  const std::string second = "X: " + std::string(8'190 - first.size() - 3, 'a') + "\r\n\r\n";
  ASSERT_GT(first.size() + second.size(), HTTPControl::maxHeadSize);  // the blank line ends past the limit
  ASSERT_LE(second.size(), HTTPControl::maxHeadSize);                 // and comes in one read
  const int client = connectTo(port);
  sendInReads(client, {first, second});
  auto reply = replyOn(client);
  EXPECT_EQ(await(reply), text(HTTPControl::response(200, "handled")));
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(LoopbackHTTPServerTest, AClientThatStopsSendingBeforeTheBlankLineIsClosedWithoutAResponse) {
  auto reply = exchange(port, "GET /list HTTP/1.1\r\n", true);
  // Empty means connected and closed without a byte. A refused connection would read "connect
  // failed" and a timeout "no reply".
  EXPECT_EQ(await(reply), "");
  EXPECT_TRUE(requests.empty());
}

TEST_F(LoopbackHTTPServerTest, ASilentClientIsDisconnectedAfterTenSeconds) {
  auto reply = exchange(port, "");
  // The limit can only run for a connection the server knows, so the clock must stand still until
  // it has been accepted.
  ASSERT_TRUE(testing::pumpUntil([&] { return server.connectionCount() == 1; }));
  clock.advance(9900ms);
  // Real time for a close that came too early to reach the client's thread; the virtual clock
  // stays at 9.9 s meanwhile.
  testing::pumpFor(100);
  EXPECT_FALSE(ready(reply));
  clock.advance(100ms);
  EXPECT_EQ(await(reply), "");
}

TEST_F(LoopbackHTTPServerTest, AResponseThatComesAfterTheTimeLimitIsDropped) {
  bool called = false;
  bool answered = false;
  server.start(port, [&](Bytes) -> QCoro::Task<Bytes> {
    called = true;
    co_await clock.sleep(11s);
    answered = true;
    co_return HTTPControl::response(200, "late");
  }, nullptr);
  auto reply = exchange(port, "GET /list HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(testing::pumpUntil([&] { return called; }));
  // The connection's limit ends at 10 s while the handler sleeps until 11 s, so the client sees a
  // close without a response.
  clock.advance(10s);
  EXPECT_EQ(await(reply), "");
  // The handler is not cancelled with its connection: it runs to its end at 11 s, and its response
  // has nowhere to go.
  clock.advance(1s);
  testing::pumpFor(50);
  EXPECT_TRUE(answered);
}

TEST_F(LoopbackHTTPServerTest, OnlyTheLoopbackAddressListens) {
  for (const auto& address : QNetworkInterface::allAddresses()) {
    if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback()) continue;
    auto reply = exchange(port, "GET /list HTTP/1.1\r\n\r\n", false, address.toString().toLatin1().constData());
    EXPECT_EQ(await(reply), "connect failed") << address.toString().toStdString();
  }
  EXPECT_TRUE(requests.empty());
}

TEST_F(LoopbackHTTPServerTest, ATakenPortIsReportedAsAFailureAfterStartReturns) {
  LoopbackHTTPServer second(clock);
  ScopedLogCapture log;
  second.start(port, recordingHandler(), [this](std::string text) { failures.push_back(text); });
  // Nothing has been pumped since start, so a failure seen here would have been reported from
  // inside the call.
  EXPECT_TRUE(failures.empty());
  ASSERT_TRUE(testing::pumpUntil([&] { return !failures.empty(); }));
  ASSERT_EQ(log.messages("HTTP").size(), 1u);
  EXPECT_EQ(log.messages("HTTP").front(), "HTTP listener failed: " + failures.front());
}

TEST_F(LoopbackHTTPServerTest, PortsOutsideTheRangeThrowWithTheirNumber) {
  // 65536 is one past the largest 16-bit port. The failure has to carry the number as given, not
  // wrapped to 0.
  for (const std::int64_t bad : {65536, -1}) {
    try {
      server.start(bad, recordingHandler(), nullptr);
      FAIL() << bad;
    } catch (const LoopbackHTTPServer::Failure& failure) {
      EXPECT_EQ(failure.code(), bad);
    }
    // The fixture's listener was running before the first bad port, so a refused start also leaves
    // the old one closed.
    EXPECT_FALSE(server.listeningPort());
  }
  server.start(65535, recordingHandler(), [this](std::string text) { failures.push_back(text); });
  // Started; the port may be someone else's.
  EXPECT_TRUE(testing::pumpUntil([&] { return server.listeningPort() || !failures.empty(); }));
}

TEST_F(LoopbackHTTPServerTest, StartingTwiceLeavesOneListenerAndStoppingTwiceLogsOnce) {
  server.start(port, recordingHandler(), nullptr);
  auto reply = exchange(port, "GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(await(reply), text(HTTPControl::response(200, "handled")));
  // Capturing starts only now, so lines logged by the starts above do not count. The second stop
  // finds nothing to close and logs nothing.
  ScopedLogCapture log;
  server.stop();
  server.stop();
  EXPECT_EQ(log.messages("HTTP"), std::vector<std::string>{"HTTP listener closed"});
  auto refused = exchange(port, "GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(await(refused), "connect failed");
}

TEST_F(LoopbackHTTPServerTest, WithNoDescriptorLeftAcceptingWaitsOnTheClockInsteadOfSpinning) {
  // The socket is made before the descriptors run out. connectTo would have to open one at the
  // moment when none is left, whereas connecting and sending need no new one.
  const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  testing::expectAcceptingToWaitOnTheClock(clock, [&] {
    if (::connect(client, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) return false;
    sendAll(client, "GET /list HTTP/1.1\r\n\r\n");
    return true;
  });
  // A fatal assertion in a helper returns from the helper only, so the test has to stop itself.
  if (HasFatalFailure()) return;
  testing::pumpFor(50);
  EXPECT_TRUE(requests.empty());  // no new try before the back-off ends

  // The connection and its request have been waiting in the kernel, so the try after the back-off
  // can still answer them.
  clock.advance(ConnectionAcceptor::backOff);
  auto reply = replyOn(client);
  EXPECT_EQ(await(reply), text(HTTPControl::response(200, "handled")));
  EXPECT_EQ(requests.size(), 1u);
}

// Connections that have sent nothing, one at a time so that their order is the server's.
std::vector<int> idleConnections(LoopbackHTTPServer& server, std::uint16_t port, std::size_t count) {
  std::vector<int> clients;
  for (std::size_t i = 0; i < count; ++i) {
    const auto before = server.connectionCount();
    clients.push_back(connectTo(port));
    // On a timeout the list ends early with a connection the server has not counted, which the
    // caller notices by checking connectionCount.
    if (!testing::pumpUntil([&] { return server.connectionCount() == before + 1; })) break;
  }
  return clients;
}

TEST_F(LoopbackHTTPServerTest, BeyondTheCapTheOldestConnectionStillSendingItsHeadMakesWay) {
  server.start(port, slowHandler(), nullptr);
  // The oldest connection is being answered; the next ones have sent nothing yet.
  const int busy = connectTo(port);
  sendAll(busy, "GET /list HTTP/1.1\r\n\r\n");
  // Waiting here makes this connection the oldest and puts it in the handler before the idle ones
  // arrive.
  ASSERT_TRUE(testing::pumpUntil([&] { return answering == 1; }));
  auto idle = idleConnections(server, port, LoopbackHTTPServer::maxConnections - 1);
  ASSERT_EQ(server.connectionCount(), LoopbackHTTPServer::maxConnections);

  const int newest = connectTo(port);
  // idle[0] is only the second oldest, but the oldest one is already being answered and may not be
  // dropped. One goes and one comes, so the count stays at the cap.
  ASSERT_TRUE(testing::pumpUntil([&] { return closedByServer(idle[0]); }));
  EXPECT_EQ(server.connectionCount(), LoopbackHTTPServer::maxConnections);
  EXPECT_FALSE(closedByServer(idle[1]));
  EXPECT_FALSE(closedByServer(newest));
  EXPECT_FALSE(closedByServer(busy));

  auto reply = replyOn(busy);
  clock.advance(5s);
  EXPECT_EQ(await(reply), text(HTTPControl::response(200, "slow")));
  for (const int fd : idle) ::close(fd);
  ::close(newest);
}

TEST_F(LoopbackHTTPServerTest, WhileEveryOpenConnectionIsBeingAnsweredANewOneIsClosedAtOnce) {
  server.start(port, slowHandler(), nullptr);
  std::vector<int> busy;
  for (std::size_t i = 0; i < LoopbackHTTPServer::maxConnections; ++i) {
    busy.push_back(connectTo(port));
    sendAll(busy.back(), "GET /list HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(testing::pumpUntil([&] { return answering == static_cast<int>(i) + 1; }));
  }

  const int newest = connectTo(port);
  sendAll(newest, "GET /list HTTP/1.1\r\n\r\n");
  // The newest has sent a complete request, yet it gets no byte back and the handler's count does
  // not rise.
  auto refused = replyOn(newest);
  EXPECT_EQ(await(refused), "");
  EXPECT_EQ(answering, static_cast<int>(LoopbackHTTPServer::maxConnections));
  EXPECT_EQ(server.connectionCount(), LoopbackHTTPServer::maxConnections);

  // The clock stood still while the handlers began, so one step of 5 s ends their sleeps together.
  // The answers then wait in the sockets and can be read one by one.
  clock.advance(5s);
  for (const int fd : busy) {
    auto reply = replyOn(fd);
    EXPECT_EQ(await(reply), text(HTTPControl::response(200, "slow")));
  }
}

}  // namespace
}  // namespace tarnivox

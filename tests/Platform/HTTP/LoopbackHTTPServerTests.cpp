#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

#include <QNetworkInterface>
#include <QTcpSocket>

#include "Entities/Command/HTTPControl.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/HTTP/LoopbackHTTPServer.hpp"
#include "Support/EventLoop.hpp"
#include "Support/SocketReading.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

struct Packet {
  std::string bytes;
  int pauseMs = 0;  // before this packet
};

// A client on its own thread: sends the packets (optionally shutting its side), reads to the end.
std::future<std::string> exchange(std::uint16_t port, std::vector<Packet> packets, bool shutDown = false,
                                  const char* address = "127.0.0.1") {
  return std::async(std::launch::async, [=] {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &to.sin_addr);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
      ::close(fd);
      return std::string("connect failed");
    }
    for (const auto& packet : packets) {
      if (packet.pauseMs) std::this_thread::sleep_for(std::chrono::milliseconds(packet.pauseMs));
      ::send(fd, packet.bytes.data(), packet.bytes.size(), MSG_NOSIGNAL);
    }
    if (shutDown) ::shutdown(fd, SHUT_WR);
    std::string reply = testing::readUntilClosed(fd);
    ::close(fd);
    return reply;
  });
}

bool ready(std::future<std::string>& reply) { return reply.wait_for(0s) == std::future_status::ready; }

std::string await(std::future<std::string>& reply) {
  testing::pumpUntil([&] { return ready(reply); });
  return ready(reply) ? reply.get() : "no reply";
}

std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

class LoopbackHTTPServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.start(0, recordingHandler(), [this](std::string text) { failures.push_back(text); });
    ASSERT_TRUE(server.listeningPort());
    port = *server.listeningPort();
  }

  HTTPCommandServer::Handler recordingHandler() {
    return [this](Bytes request) -> QCoro::Task<Bytes> {
      requests.push_back(text(request));
      co_return HTTPControl::response(200, "handled");
    };
  }

  VirtualClock clock;
  LoopbackHTTPServer server{clock};
  std::uint16_t port = 0;
  std::vector<std::string> requests;
  std::vector<std::string> failures;
};

TEST_F(LoopbackHTTPServerTest, AHeadInOnePacketReachesTheHandlerOnceWithEverythingThatCameWithIt) {
  const std::string head = "GET /list HTTP/1.1\r\nHost: x\r\n\r\nrest";
  auto reply = exchange(port, {{head}});
  EXPECT_EQ(await(reply), text(HTTPControl::response(200, "handled")));
  EXPECT_EQ(requests, std::vector<std::string>{head});
}

TEST_F(LoopbackHTTPServerTest, AHeadSplitOverPacketsIsGatheredUntilTheBlankLine) {
  auto reply = exchange(port, {{"GET /list HT"}, {"TP/1.1\r\n", 50}, {"\r\n", 50}});
  EXPECT_EQ(await(reply), text(HTTPControl::response(200, "handled")));
  EXPECT_EQ(requests, std::vector<std::string>{"GET /list HTTP/1.1\r\n\r\n"});
}

TEST_F(LoopbackHTTPServerTest, NineThousandBytesWithoutABlankLineGet413) {
  auto reply = exchange(port, {{"GET /" + std::string(9'000, 'a')}});
  const auto answer = await(reply);
  EXPECT_THAT(answer, ::testing::StartsWith("HTTP/1.1 413 Content Too Large\r\n"));
  EXPECT_THAT(answer, ::testing::EndsWith("\r\n\r\nContent Too Large\n"));
  EXPECT_TRUE(requests.empty());
}

TEST_F(LoopbackHTTPServerTest, ABlankLineInTheReadThatCrossesTheLimitIsStillHandled) {
  const std::string first = "GET /list HTTP/1.1\r\n";
  const std::string second = "X: " + std::string(8'190 - first.size() - 3, 'a') + "\r\n\r\n";
  ASSERT_GT(first.size() + second.size(), HTTPControl::maxHeadSize);  // the blank line ends past the limit
  auto reply = exchange(port, {{first}, {second, 100}});
  EXPECT_EQ(await(reply), text(HTTPControl::response(200, "handled")));
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(LoopbackHTTPServerTest, AClientThatStopsSendingBeforeTheBlankLineIsClosedWithoutAResponse) {
  auto reply = exchange(port, {{"GET /list HTTP/1.1\r\n"}}, true);
  EXPECT_EQ(await(reply), "");
  EXPECT_TRUE(requests.empty());
}

TEST_F(LoopbackHTTPServerTest, ASilentClientIsDisconnectedAfterTenSeconds) {
  auto reply = exchange(port, {});
  testing::pumpFor(200);
  clock.advance(9900ms);
  testing::pumpFor(100);
  EXPECT_FALSE(ready(reply));
  clock.advance(100ms);
  EXPECT_EQ(await(reply), "");
}

TEST_F(LoopbackHTTPServerTest, AResponseThatComesAfterTheTimeLimitIsDropped) {
  bool answered = false;
  server.start(port, [&](Bytes) -> QCoro::Task<Bytes> {
    co_await clock.sleep(11s);
    answered = true;
    co_return HTTPControl::response(200, "late");
  }, nullptr);
  auto reply = exchange(port, {{"GET /list HTTP/1.1\r\n\r\n"}});
  testing::pumpFor(200);
  clock.advance(10s);
  EXPECT_EQ(await(reply), "");
  clock.advance(1s);
  testing::pumpFor(50);
  EXPECT_TRUE(answered);
}

TEST_F(LoopbackHTTPServerTest, OnlyTheLoopbackAddressListens) {
  for (const auto& address : QNetworkInterface::allAddresses()) {
    if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback()) continue;
    auto reply = exchange(port, {{"GET /list HTTP/1.1\r\n\r\n"}}, false, address.toString().toLatin1().constData());
    EXPECT_EQ(await(reply), "connect failed") << address.toString().toStdString();
  }
  EXPECT_TRUE(requests.empty());
}

TEST_F(LoopbackHTTPServerTest, ATakenPortIsReportedAsAFailureAfterStartReturns) {
  LoopbackHTTPServer second(clock);
  ScopedLogCapture log;
  second.start(port, recordingHandler(), [this](std::string text) { failures.push_back(text); });
  EXPECT_TRUE(failures.empty());
  ASSERT_TRUE(testing::pumpUntil([&] { return !failures.empty(); }));
  ASSERT_EQ(log.messages("HTTP").size(), 1u);
  EXPECT_EQ(log.messages("HTTP").front(), "HTTP listener failed: " + failures.front());
}

TEST_F(LoopbackHTTPServerTest, PortsOutsideTheRangeThrowWithTheirNumber) {
  for (const std::int64_t bad : {65536, -1}) {
    try {
      server.start(bad, recordingHandler(), nullptr);
      FAIL() << bad;
    } catch (const LoopbackHTTPServer::Failure& failure) {
      EXPECT_EQ(failure.code(), bad);
    }
    EXPECT_FALSE(server.listeningPort());
  }
  server.start(65535, recordingHandler(), [this](std::string text) { failures.push_back(text); });
  testing::pumpFor(20);
  EXPECT_TRUE(server.listeningPort() || !failures.empty());  // started; the port may be someone else's
}

TEST_F(LoopbackHTTPServerTest, StartingTwiceLeavesOneListenerAndStoppingTwiceLogsOnce) {
  server.start(port, recordingHandler(), nullptr);
  auto reply = exchange(port, {{"GET / HTTP/1.1\r\n\r\n"}});
  EXPECT_EQ(await(reply), text(HTTPControl::response(200, "handled")));
  ScopedLogCapture log;
  server.stop();
  server.stop();
  EXPECT_EQ(log.messages("HTTP"), std::vector<std::string>{"HTTP listener closed"});
  auto refused = exchange(port, {{"GET / HTTP/1.1\r\n\r\n"}});
  EXPECT_EQ(await(refused), "connect failed");
}

}  // namespace
}  // namespace tarnivox

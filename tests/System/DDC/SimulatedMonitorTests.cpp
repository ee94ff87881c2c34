#include <gtest/gtest.h>

#include "Entities/DDC/DDCPacket.hpp"
#include "System/DDC/SimulatedMonitor.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

const Instant t0{std::chrono::hours(1)};

std::vector<std::uint8_t> replyAt(SimulatedMonitor& monitor, Instant at, std::size_t length = 12) {
  std::vector<std::uint8_t> buffer(length, 0xFF);
  monitor.reply(buffer, at);
  return buffer;
}

SimulatedMonitor monitorWithBrightness() {
  SimulatedMonitor monitor;
  monitor.vcp[0x10] = {30, 100};
  return monitor;
}

TEST(SimulatedMonitor, AnswersAGetVCPOnceItsReplyIsReady) {
  auto monitor = monitorWithBrightness();
  monitor.receive(DDCPacket::getVCPRequest(VCPCode::brightness), t0);
  EXPECT_EQ(DDCPacket::parseGetVCPReply(replyAt(monitor, t0 + 40ms), VCPCode::brightness), (VCPValue{30, 100}));
  // Read early, the reply is the null message and the request is spent.
  monitor.receive(DDCPacket::getVCPRequest(VCPCode::brightness), t0);
  const auto early = replyAt(monitor, t0 + 39ms);
  EXPECT_EQ(std::vector<std::uint8_t>(early.begin(), early.begin() + 4), (std::vector<std::uint8_t>{0x6E, 0x80, 0xBE, 0}));
  EXPECT_THROW(DDCPacket::parseGetVCPReply(replyAt(monitor, t0 + 100ms), VCPCode::brightness), DDCError);
}

TEST(SimulatedMonitor, UnknownCodesAreUnsupportedAndDamagedRequestsIgnored) {
  auto monitor = monitorWithBrightness();
  monitor.receive(DDCPacket::getVCPRequest(VCPCode::volume), t0);
  try {
    (void)DDCPacket::parseGetVCPReply(replyAt(monitor, t0 + 40ms), VCPCode::volume);
    ADD_FAILURE() << "volume answered";
  } catch (const DDCError& error) {
    EXPECT_EQ(error, DDCError::unsupported());
  }
  auto damaged = DDCPacket::setVCPRequest(VCPCode::brightness, 90);
  damaged.back() ^= 1;
  monitor.receive(damaged, t0);
  EXPECT_EQ(monitor.vcp.at(0x10).current, 30);
}

TEST(SimulatedMonitor, ASetNeedsItsPauseBeforeTheNextRequest) {
  auto monitor = monitorWithBrightness();
  monitor.receive(DDCPacket::setVCPRequest(VCPCode::brightness, 250), t0);
  EXPECT_EQ(monitor.vcp.at(0x10).current, 100);  // kept within its maximum
  monitor.receive(DDCPacket::getVCPRequest(VCPCode::brightness), t0 + 49ms);
  EXPECT_THROW(DDCPacket::parseGetVCPReply(replyAt(monitor, t0 + 100ms), VCPCode::brightness), DDCError);
  monitor.receive(DDCPacket::getVCPRequest(VCPCode::brightness), t0 + 50ms);
  EXPECT_EQ(DDCPacket::parseGetVCPReply(replyAt(monitor, t0 + 90ms), VCPCode::brightness), (VCPValue{100, 100}));
}

TEST(SimulatedMonitor, CapabilitiesFragmentsAndBadChecksums) {
  SimulatedMonitor monitor;
  monitor.capabilities = "(prot(monitor)vcp(10))";
  monitor.fragmentSize = 8;
  monitor.badChecksums = 1;
  std::string collected;
  monitor.receive(DDCPacket::capabilitiesRequest(0), t0);
  EXPECT_THROW(DDCPacket::parseCapabilitiesReply(replyAt(monitor, t0 + 50ms, 38), 0), DDCError);
  for (;;) {
    const auto offset = static_cast<std::uint16_t>(collected.size());
    monitor.receive(DDCPacket::capabilitiesRequest(offset), t0);
    const auto data = DDCPacket::parseCapabilitiesReply(replyAt(monitor, t0 + 50ms, 38), offset);
    if (data.empty()) break;
    EXPECT_LE(data.size(), 8u);
    collected.append(data.begin(), data.end());
  }
  EXPECT_EQ(collected, monitor.capabilities);
}

TEST(SimulatedMonitor, DeskFileDescribesMonitorsAndSkipsABadOne) {
  std::vector<std::string> problems;
  const auto desk = DeskFile::parse(R"desk({"displays": [
    {"id": 2, "ddc": {"vcp": {"10": [5, 50], "62": [1, 100]}, "capabilities": "(vcp(10))", "fragmentSize": 16,
                      "replyDelayMS": 60, "faults": {"badChecksums": 2, "busDelayMS": 3, "unsupported": ["62"]}},
     "registry": {"port": "dispext4", "productName": "Desk Monitor", "laneRates": [8.1e9], "tiled": true}},
    {"id": 3, "ddc": {"vcp": {"1G": [1, 2]}}},
    {"id": 4, "ddc": {"fragmentSize": 40}}
  ]})desk", "/tmp", &problems);
  ASSERT_EQ(desk.displays.size(), 1u);
  EXPECT_EQ(problems.size(), 2u);
  const auto& monitor = *desk.displays[0].ddc;
  EXPECT_EQ(monitor.vcp.size(), 1u);
  EXPECT_EQ(monitor.vcp.at(0x10), (SimulatedMonitor::Control{5, 50}));
  EXPECT_EQ(monitor.fragmentSize, 16u);
  EXPECT_EQ(monitor.replyDelay, 60ms);
  EXPECT_EQ(monitor.badChecksums, 2);
  EXPECT_EQ(monitor.busDelay, 3ms);
  EXPECT_EQ(desk.displays[0].registry.port, "dispext4");
  EXPECT_EQ(desk.displays[0].registry.laneRates, std::vector<double>{8.1e9});
  EXPECT_EQ(desk.displays[0].registry.tiled, true);
}

}  // namespace
}  // namespace tarnivox

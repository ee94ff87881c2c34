/*
 * Checks the simulated DDC/CI monitor against the request and reply timing of a real one, then the
 * reading of such monitors from a desk description. The timing tests use no real clock: each hands
 * receive() a frame and a moment, then reads the reply at a later moment through replyAt(), so a
 * limit can be tested to the millisecond. State carries over between calls on one monitor, since a
 * request, a read and a rest all affect what comes next, so the order and spacing of the calls are
 * part of each test. The last two tests parse whole desks and compare the monitors they hold.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "Entities/DDC/DDCCapabilities.hpp"
#include "Entities/DDC/DDCPacket.hpp"
#include "Entities/Display/EDID.hpp"
#include "System/DDC/SimulatedMonitor.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// Moments are written as offsets from this fixed start, so results do not depend on when or how
// fast the tests run.
const Instant t0{std::chrono::hours(1)};
constexpr std::uint8_t kHost = 0x51;

// The buffer starts as 0xFF so that bytes the monitor leaves alone cannot pass for zeros it wrote.
// Reading is not neutral: an early read uses up the request, and a real answer starts a rest.
// Twelve bytes do for a VCP reply; capabilities reads pass 38, room for 32 bytes of text and six
// of framing.
std::vector<std::uint8_t> replyAt(SimulatedMonitor& monitor, Instant at, std::size_t length = 12) {
  std::vector<std::uint8_t> buffer(length, 0xFF);
  monitor.reply(buffer, at);
  return buffer;
}

// Brightness, at 30 of 100, is the one code in the table, which is why the tests can use volume as
// a code the monitor lacks.
SimulatedMonitor monitorWithBrightness() {
  SimulatedMonitor monitor;
  monitor.vcp[0x10] = {30, 100};
  return monitor;
}

TEST(SimulatedMonitor, AnswersAGetVCPOnceItsReplyIsReady) {
  auto monitor = monitorWithBrightness();
  monitor.receive(DDCPacket::getVCPRequest(VCPCode::brightness), kHost, t0);
  EXPECT_EQ(DDCPacket::parseGetVCPReply(replyAt(monitor, t0 + 40ms), VCPCode::brightness), (VCPValue{30, 100}));
  // Read early, the reply is the null message and the request is spent.
  const Instant t1 = t0 + 200ms;
  monitor.receive(DDCPacket::getVCPRequest(VCPCode::brightness), kHost, t1);
  const auto early = replyAt(monitor, t1 + 39ms);
  // The null message has length 0, sent as 0x80, and its checksum is 0x50 ^ 0x6E ^ 0x80 = 0xBE.
  // The fourth byte is 0 and not the 0xFF of replyAt(), so the monitor also writes past the end of
  // its message.
  EXPECT_EQ(std::vector<std::uint8_t>(early.begin(), early.begin() + 4), (std::vector<std::uint8_t>{0x6E, 0x80, 0xBE, 0}));
  // 100 ms is well past the 40 ms delay, so the failure here can only come from the request having
  // been used up by the read at 39 ms.
  EXPECT_THROW(DDCPacket::parseGetVCPReply(replyAt(monitor, t1 + 100ms), VCPCode::brightness), DDCError);
}

TEST(SimulatedMonitor, DamagedRequestsAndOtherDataAddressesAreIgnored) {
  auto monitor = monitorWithBrightness();
  auto damaged = DDCPacket::setVCPRequest(VCPCode::brightness, 90);
  // The checksum is the last byte, so flipping one bit there spoils the frame while its code and
  // value stay valid.
  damaged.back() ^= 1;
  monitor.receive(damaged, kHost, t0);
  EXPECT_EQ(monitor.vcp.at(0x10).current, 30);
  // The checksum covers the data address the frame was sent to: one sent to 0x50 is not ours,
  // even when its checksum is right for 0x50.
  auto elsewhere = DDCPacket::setVCPRequest(VCPCode::brightness, 90);
  // The checksum is an XOR, so changing the address changes it by 0x51 ^ 0x50 = 1. The bytes equal
  // those of the damaged frame above; what differs is the address given to receive(), for which
  // they are now correct. Only a check of the address itself can turn this frame away.
  elsewhere.back() ^= 0x51 ^ 0x50;
  monitor.receive(elsewhere, 0x50, t0 + 100ms);
  EXPECT_EQ(monitor.vcp.at(0x10).current, 30);
  monitor.receive(DDCPacket::setVCPRequest(VCPCode::brightness, 90), kHost, t0 + 200ms);
  EXPECT_EQ(monitor.vcp.at(0x10).current, 90);
}

TEST(SimulatedMonitor, UnsupportedCodesAreAnsweredTheMonitorsWay) {
  struct Case {
    SimulatedMonitor::UnsupportedAnswer answer;
    std::optional<DDCError> error;  // what parsing the reply gives; none: a value of 0 of 0
  };
  for (const auto& [answer, error] : std::vector<Case>{
           {SimulatedMonitor::UnsupportedAnswer::resultCode, DDCError::unsupported()},
           {SimulatedMonitor::UnsupportedAnswer::nullMessage, DDCError::noReply()},
           {SimulatedMonitor::UnsupportedAnswer::zeros, std::nullopt},
       }) {
    auto monitor = monitorWithBrightness();
    monitor.unsupportedAnswer = answer;
    monitor.receive(DDCPacket::getVCPRequest(VCPCode::volume), kHost, t0);
    const auto reply = replyAt(monitor, t0 + 40ms);
    // Both outcomes are checked: a reply that parses fails the test if an error was expected, and
    // a thrown error fails it if none was, because an optional holding a value never equals an
    // empty one.
    try {
      const auto value = DDCPacket::parseGetVCPReply(reply, VCPCode::volume);
      EXPECT_FALSE(error);
      EXPECT_EQ(value, (VCPValue{0, 0}));
    } catch (const DDCError& thrown) {
      EXPECT_EQ(std::optional<DDCError>(thrown), error);
    }
  }
}

// Follows the 50 ms rest on both sides of its limit. The set at 0 ms rests the monitor until 50
// ms, so the request at 49 ms is lost and the read at 89 ms finds the null message, though 40 ms
// have passed.
TEST(SimulatedMonitor, RestsAfterASetAndAfterAReply) {
  auto monitor = monitorWithBrightness();
  monitor.receive(DDCPacket::setVCPRequest(VCPCode::brightness, 250), kHost, t0);
  EXPECT_EQ(monitor.vcp.at(0x10).current, 100);  // kept within its maximum
  monitor.receive(DDCPacket::getVCPRequest(VCPCode::brightness), kHost, t0 + 49ms);
  EXPECT_THROW(DDCPacket::parseGetVCPReply(replyAt(monitor, t0 + 89ms), VCPCode::brightness), DDCError);
  // The null message is no answer to rest from.
  monitor.receive(DDCPacket::getVCPRequest(VCPCode::brightness), kHost, t0 + 90ms);
  // The reply was ready at 130 ms but is read at 179 ms. The rest counts from the read, to 229 ms:
  // counted from readiness it would end at 180 ms, and the set at 228 ms below would be taken.
  EXPECT_EQ(DDCPacket::parseGetVCPReply(replyAt(monitor, t0 + 179ms), VCPCode::brightness), (VCPValue{100, 100}));
  monitor.receive(DDCPacket::setVCPRequest(VCPCode::brightness, 20), kHost, t0 + 228ms);
  EXPECT_EQ(monitor.vcp.at(0x10).current, 100);
  monitor.receive(DDCPacket::setVCPRequest(VCPCode::brightness, 20), kHost, t0 + 229ms);
  EXPECT_EQ(monitor.vcp.at(0x10).current, 20);
}

TEST(SimulatedMonitor, TheNullMessageAsAnAnswerIsNoReplyToRestFrom) {
  // A monitor that answers a code it lacks with the null message has said nothing: the
  // transport's next request, sent at once, is taken (a stale monitor has nothing to repeat).
  for (const bool stale : {false, true}) {
    auto monitor = monitorWithBrightness();
    monitor.unsupportedAnswer = SimulatedMonitor::UnsupportedAnswer::nullMessage;
    monitor.staleReplies = stale;
    monitor.receive(DDCPacket::getVCPRequest(VCPCode::volume), kHost, t0);
    EXPECT_THROW(DDCPacket::parseGetVCPReply(replyAt(monitor, t0 + 40ms), VCPCode::volume), DDCError) << stale;
    // Sent at the very moment the null message was read, so any rest at all would lose this
    // request.
    monitor.receive(DDCPacket::getVCPRequest(VCPCode::brightness), kHost, t0 + 40ms);
    EXPECT_EQ(DDCPacket::parseGetVCPReply(replyAt(monitor, t0 + 80ms), VCPCode::brightness), (VCPValue{30, 100}))
        << stale;
  }
}

// The real reply read at 40 ms starts a rest until 90 ms. The volume request at 50 ms falls inside
// it and is lost, yet the read at 90 ms returns the brightness reply again and not the null
// message.
TEST(SimulatedMonitor, AStaleMonitorRepeatsItsLastReplyWhileResting) {
  auto monitor = monitorWithBrightness();
  monitor.vcp[0x62] = {7, 100};
  monitor.staleReplies = true;
  monitor.receive(DDCPacket::getVCPRequest(VCPCode::brightness), kHost, t0);
  EXPECT_EQ(DDCPacket::parseGetVCPReply(replyAt(monitor, t0 + 40ms), VCPCode::brightness), (VCPValue{30, 100}));
  monitor.receive(DDCPacket::getVCPRequest(VCPCode::volume), kHost, t0 + 50ms);
  const auto stale = replyAt(monitor, t0 + 90ms);
  EXPECT_EQ(DDCPacket::parseGetVCPReply(stale, VCPCode::brightness), (VCPValue{30, 100}));
  // The stale reply is well formed, so a reader notices it only because parsing compares the code
  // in the reply with the one asked for.
  EXPECT_THROW(DDCPacket::parseGetVCPReply(stale, VCPCode::volume), DDCError);
  // Repeating itself was no new answer: rested, it takes the request.
  monitor.receive(DDCPacket::getVCPRequest(VCPCode::volume), kHost, t0 + 90ms);
  EXPECT_EQ(DDCPacket::parseGetVCPReply(replyAt(monitor, t0 + 130ms), VCPCode::volume), (VCPValue{7, 100}));
}

TEST(SimulatedMonitor, AfterDozingTheFirstReplyComesLate) {
  auto monitor = monitorWithBrightness();
  // The margin is added to the delay of the first reply after an idle spell: 40 + 5 = 45 ms. A new
  // monitor counts as idle, so the very first request is affected.
  monitor.wakeMargin = 5ms;
  monitor.capabilities = "(vcp(10))";
  monitor.receive(DDCPacket::getVCPRequest(VCPCode::brightness), kHost, t0);
  EXPECT_EQ(replyAt(monitor, t0 + 40ms)[1], 0x80);  // the null message: not ready before 45 ms
  monitor.receive(DDCPacket::getVCPRequest(VCPCode::brightness), kHost, t0 + 90ms);
  EXPECT_EQ(DDCPacket::parseGetVCPReply(replyAt(monitor, t0 + 130ms), VCPCode::brightness), (VCPValue{30, 100}));
  // A second idle: the first capabilities fragment is late as well.
  const Instant later = t0 + 1130ms;
  // One second has passed since the read at 130 ms, enough for the default idle time. The same 50
  // ms wait then fails on the first try and succeeds on the second, when the monitor is awake.
  monitor.receive(DDCPacket::capabilitiesRequest(0), kHost, later);
  EXPECT_EQ(replyAt(monitor, later + 50ms, 38)[1], 0x80);
  monitor.receive(DDCPacket::capabilitiesRequest(0), kHost, later + 100ms);
  EXPECT_FALSE(DDCPacket::parseCapabilitiesReply(replyAt(monitor, later + 150ms, 38), 0).empty());
}

TEST(SimulatedMonitor, BusyAfterResetInputSwitchPowerOffAndSave) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> frame;
  };
  // Takes raw code numbers so that the table below can be written without named codes.
  const auto set = [](std::uint8_t code, std::uint16_t value) {
    return DDCPacket::setVCPRequest(static_cast<VCPCode>(code), value);
  };
  // The save frame is built by hand: a length of 1 as 0x81, the command 0x0C, and a checksum
  // starting from 0x6E ^ 0x51 = 0x3F, which gives 0xB2.
  for (const auto& [what, frame] : std::vector<Case>{
           {"factory reset", set(0x04, 1)},
           {"input switch", set(0x60, 0x11)},
           {"power off", set(0xD6, 4)},
           {"save settings", {0x81, 0x0C, 0x3F ^ 0x81 ^ 0x0C}},
       }) {
    SCOPED_TRACE(what);
    auto monitor = monitorWithBrightness();
    monitor.vcp[0x04] = {0, 1};
    monitor.vcp[0x60] = {0x0F, 0x12};
    monitor.vcp[0xD6] = {1, 5};
    // All four periods are equal, so one set of moments fits each case: the request at 299 ms is
    // still lost, and the one at 389 ms is answered 40 ms later.
    monitor.busy = {300ms, 300ms, 300ms, 300ms};
    monitor.receive(frame, kHost, t0);
    monitor.receive(DDCPacket::getVCPRequest(VCPCode::brightness), kHost, t0 + 299ms);
    EXPECT_EQ(replyAt(monitor, t0 + 339ms)[1], 0x80);
    monitor.receive(DDCPacket::getVCPRequest(VCPCode::brightness), kHost, t0 + 389ms);
    EXPECT_EQ(DDCPacket::parseGetVCPReply(replyAt(monitor, t0 + 429ms), VCPCode::brightness), (VCPValue{30, 100}));
  }
}

TEST(SimulatedMonitor, ASetOutsideTheDeclaredValuesIsIgnored) {
  auto monitor = monitorWithBrightness();
  // Code 60 lists its values and code 10 does not. Input 0x12 is refused though it does not exceed
  // the maximum of 0x12, because it is not in the list; brightness has no list and takes 77.
  monitor.capabilities = "(prot(monitor)vcp(10 60(0F 11)))";
  monitor.vcp[0x60] = {0x0F, 0x12};
  monitor.receive(DDCPacket::setVCPRequest(VCPCode::input, 0x12), kHost, t0);
  EXPECT_EQ(monitor.vcp.at(0x60).current, 0x0F);
  monitor.receive(DDCPacket::setVCPRequest(VCPCode::input, 0x11), kHost, t0 + 50ms);
  EXPECT_EQ(monitor.vcp.at(0x60).current, 0x11);
  monitor.receive(DDCPacket::setVCPRequest(VCPCode::brightness, 77), kHost, t0 + 100ms);  // continuous
  EXPECT_EQ(monitor.vcp.at(0x10).current, 77);
}

TEST(SimulatedMonitor, InjectedTransferErrorsCountDownOrFollowTheirSeed) {
  SimulatedMonitor counted;
  counted.ioErrors = 2;
  EXPECT_TRUE(counted.transferFails());
  EXPECT_TRUE(counted.transferFails());
  EXPECT_FALSE(counted.transferFails());

  // Each call makes a new monitor, so its 64 draws start from the seed and equal seeds give equal
  // sequences.
  const auto draws = [](std::uint32_t seed) {
    SimulatedMonitor monitor;
    monitor.ioErrorRate = 0.5;
    monitor.ioErrorSeed = seed;
    std::vector<bool> out;
    for (int i = 0; i < 64; ++i) out.push_back(monitor.transferFails());
    return out;
  };
  const auto first = draws(7);
  EXPECT_EQ(first, draws(7));
  EXPECT_NE(first, draws(8));
  const auto failures = std::count(first.begin(), first.end(), true);
  // At a rate of 0.5 about 32 of the 64 transfers fail. The bounds are wide, and the seed is
  // fixed, so the count does not vary between runs.
  EXPECT_GT(failures, 16);
  EXPECT_LT(failures, 48);
}

TEST(SimulatedMonitor, CapabilitiesFragmentsAndBadChecksums) {
  SimulatedMonitor monitor;
  monitor.capabilities = "(prot(monitor)vcp(10))";
  monitor.fragmentSize = 8;
  // Spoils just the first reply, which is why the loop below starts again from offset 0 and can
  // expect good checksums.
  monitor.badChecksums = 1;
  std::string collected;
  Instant at = t0;
  monitor.receive(DDCPacket::capabilitiesRequest(0), kHost, t0);
  EXPECT_THROW(DDCPacket::parseCapabilitiesReply(replyAt(monitor, t0 + 50ms, 38), 0), DDCError);
  // Each offset is the length collected so far. The 22 characters arrive as 8, 8 and 6, at offsets
  // 0, 8 and 16, and the request at 22 gets the empty fragment that ends the loop. Steps of 100 ms
  // leave 50 ms for the reply and 50 ms for the rest after it.
  for (;;) {
    const auto offset = static_cast<std::uint16_t>(collected.size());
    at += 100ms;
    monitor.receive(DDCPacket::capabilitiesRequest(offset), kHost, at);
    const auto data = DDCPacket::parseCapabilitiesReply(replyAt(monitor, at + 50ms, 38), offset);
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
    {"id": 4, "ddc": {"fragmentSize": 40}},
    {"id": 5, "ddc": {"unsupportedAnswer": "silence"}},
    {"id": 6, "ddc": {"faults": {"ioErrorRate": 1.5}}},
    {"id": 7, "ddc": {"faults": {"ioErrors": -1}}},
    {"id": 8, "ddc": {"busyMS": {"input": 70000}}},
    {"id": 9, "ddc": {"unsupportedAnswer": "nullMessage", "restAfterReplyMS": 0, "staleReplies": true,
                      "wakeMarginMS": 5, "idleAfterMS": 2000, "busyMS": {"reset": 900, "save": 200},
                      "faults": {"ioErrors": 3, "ioErrorRate": 0.25, "seed": 42}}}
  ]})desk", "/tmp", &problems);
  // Displays 2 and 9 remain. Displays 3 to 8 have one bad value each, and each is dropped whole
  // with one problem reported, so display 9 sits at index 1.
  ASSERT_EQ(desk.displays.size(), 2u);
  EXPECT_EQ(problems.size(), 6u);
  const auto& quirky = *desk.displays[1].ddc;
  EXPECT_EQ(quirky.unsupportedAnswer, SimulatedMonitor::UnsupportedAnswer::nullMessage);
  EXPECT_EQ(quirky.restAfterReply, 0ms);
  EXPECT_TRUE(quirky.staleReplies);
  EXPECT_EQ(quirky.wakeMargin, 5ms);
  EXPECT_EQ(quirky.idleAfter, 2000ms);
  EXPECT_EQ(quirky.busy, (SimulatedMonitor::BusyPeriods{900ms, 0ms, 0ms, 200ms}));
  EXPECT_EQ(quirky.ioErrors, 3);
  EXPECT_EQ(quirky.ioErrorRate, 0.25);
  EXPECT_EQ(quirky.ioErrorSeed, 42u);
  const auto& monitor = *desk.displays[0].ddc;
  // The description gives 62 a value but also lists it as unsupported, and the latter wins: the
  // code is taken out of the table.
  EXPECT_EQ(monitor.vcp.size(), 1u);
  EXPECT_EQ(monitor.vcp.at(0x10), (SimulatedMonitor::Control{5, 50}));
  EXPECT_EQ(monitor.fragmentSize, 16u);
  EXPECT_EQ(monitor.replyDelay, 60ms);
  EXPECT_EQ(monitor.badChecksums, 2);
  EXPECT_EQ(monitor.busDelay, 3ms);
  // Real monitors' habits by default: a rest after every reply, no other quirk.
  EXPECT_EQ(monitor.restAfterReply, 50ms);
  EXPECT_EQ(monitor.unsupportedAnswer, SimulatedMonitor::UnsupportedAnswer::resultCode);
  EXPECT_EQ(monitor.wakeMargin, 0ms);
  EXPECT_EQ(monitor.busy, SimulatedMonitor::BusyPeriods{});
  EXPECT_EQ(desk.displays[0].registry.port, "dispext4");
  EXPECT_EQ(desk.displays[0].registry.laneRates, std::vector<double>{8.1e9});
  EXPECT_EQ(desk.displays[0].registry.tiled, true);
}

TEST(BuiltInDeskMonitor, IsOneConsistentRealMonitor) {
  const auto desk = DeskFile::builtIn("/tmp");
  const auto& monitor = *desk.display(2);
  // Its EDID names the display server's vendor, product and serial.
  const auto edid = EDID::parse(monitor.edid);
  ASSERT_TRUE(edid);
  EXPECT_EQ(edid->name, "DELL U2720Q");
  EXPECT_EQ(edid->manufacturerID, "DEL");
  // An EDID packs the three letters in five bits each, with A as 1. D, E and L are 4, 5 and 12, so
  // the number is 4096 + 160 + 12 = 4268.
  EXPECT_EQ(static_cast<std::uint32_t>('D' - '@') << 10 | static_cast<std::uint32_t>('E' - '@') << 5 | ('L' - '@'),
            monitor.vendor);
  EXPECT_EQ(edid->productCode, monitor.model);
  EXPECT_EQ(edid->serialNumber, monitor.serial);
  EXPECT_EQ(edid->preferred, (EDID::Timing{3840, 2160, 60}));
  // Its capabilities declare exactly the codes its table answers, and the values it holds.
  ASSERT_TRUE(monitor.ddc);
  const auto& ddc = *monitor.ddc;
  const auto declared = DDCCapabilities::parse(ddc.capabilities);
  ASSERT_TRUE(declared);
  std::set<std::uint8_t> declaredCodes, answered;
  for (const auto& [code, values] : declared->vcp) {
    declaredCodes.insert(code);
    // Codes declared without a list have no values to check. A declared code missing from the
    // table is left to the comparison of the two sets below, which finds differences in either
    // direction.
    if (!values.empty() && ddc.vcp.contains(code)) {
      EXPECT_NE(std::find(values.begin(), values.end(), ddc.vcp.at(code).current), values.end()) << int(code);
    }
  }
  for (const auto& [code, control] : ddc.vcp) answered.insert(code);
  EXPECT_EQ(declaredCodes, answered);
  EXPECT_EQ(ddc.unsupportedAnswer, SimulatedMonitor::UnsupportedAnswer::nullMessage);
  EXPECT_EQ(ddc.replyDelay + ddc.wakeMargin, 45ms);
  // The 1080p monitor is silent.
  EXPECT_FALSE(desk.display(3)->ddc);
}

}  // namespace
}  // namespace tarnivox

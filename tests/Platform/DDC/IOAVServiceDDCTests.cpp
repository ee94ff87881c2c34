/*
 * Drives the DDC/CI transport against simulated monitors and checks its results, its timing and
 * the exact frames it puts on the bus. Except for the last test, time is virtual: an exchange runs
 * at once up to its first wait, and then moves on as the test advances the clock. Tests that count
 * frames or log lines of their own requests call discover() first, because discovery sends probes
 * and logs too. Outcomes and tasks have to stay alive until the clock has passed the end of the
 * exchange, since the coroutine stores its result through a reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "DDCTestDesk.hpp"
#include "DDCTransportFixture.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/SystemClock.hpp"
#include "Platform/DDC/IOAVServiceDDC.hpp"
#include "Platform/DDC/ThreadTransferExecutor.hpp"
#include "Support/RunTask.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::Outcome;
using testing::busLines;
using testing::capture;

class DDCTransport : public testing::DDCTransportFixture {
 protected:
  // Set-VCP frames (84 03) sent to one display, in journal order. Each line is cut after its first
  // ": ", so "i2c write 2 37/51: 84 03 10 00 32 9A" becomes "84 03 10 00 32 9A".
  std::vector<std::string> sets(DisplayID display) {
    std::vector<std::string> out;
    for (const auto& line : busLines(desk, "i2c write " + std::to_string(display) + " 37/51: 84 03"))
      out.push_back(line.substr(line.find(": ") + 2));
    return out;
  }
};

TEST_F(DDCTransport, BrightnessReadAndSetGoOnTheBusAsTheirFrames) {
  discover();
  Outcome<VCPValue> read;
  auto reading = capture(ddc.read(VCPCode::brightness, 2), read, clock);
  // 100 ms covers the 40 ms to the reply and the monitor's 50 ms rest after it, so the set below
  // finds the display free.
  clock.advance(100ms);
  ASSERT_TRUE(read.value);
  EXPECT_EQ(*read.value, (VCPValue{30, 100}));
  Outcome<bool> written;
  auto writing = capture(ddc.write(VCPCode::brightness, 50, 2), written, clock);
  clock.advance(100ms);
  EXPECT_TRUE(written.value);
  // The checksum is an XOR that includes the two addresses: 6E ^ 51 ^ 82 ^ 01 ^ 10 = AC for the
  // request. The reply's is DE and starts from 50 instead of 51; the 00 after it lies past the end
  // of the message. In the reply 00 64 is the maximum, 100, and 00 1E the current value, 30.
  EXPECT_EQ(busLines(desk), (std::vector<std::string>{
                                "i2c write 2 37/51: 82 01 10 AC",
                                "i2c read 2 37/51: 6E 88 02 00 10 00 00 64 00 1E DE 00",
                                "i2c write 2 37/51: 84 03 10 00 32 9A",
                            }));
  // Looks at the simulated monitor itself, so a frame that was sent but not accepted would fail
  // here.
  EXPECT_EQ(desk.read([](const Desk& d) { return d.display(2)->ddc->vcp.at(0x10).current; }), 50);
}

// The two exchanges use different displays because requests to one display queue up. This way the
// read is caught waiting for its reply and the write in the pause after its frame, and abandon()
// has to end both kinds of wait.
TEST_F(DDCTransport, AbandoningEndsTheExchangesInProgressAndEveryLaterOneWithoutTheBus) {
  discover();
  Outcome<VCPValue> read;
  auto reading = capture(ddc.read(VCPCode::brightness, 2), read, clock);  // waits for the reply
  Outcome<bool> written;
  auto writing = capture(ddc.write(VCPCode::brightness, 50, 5), written, clock);  // the pause after the set
  clock.advance(10ms);
  ASSERT_FALSE(read.done);
  ASSERT_FALSE(written.done);
  ASSERT_TRUE(ddc.hasExchangeInProgress());
  const auto frames = busLines(desk).size();

  // Both tasks have to finish inside this call, as the clock isn't advanced again. No timer may
  // stay behind either, or it would resume an exchange that has already ended.
  ddc.abandon();
  const auto aborted = DDCError::ioFailed(DDCStatus::abandoned());
  EXPECT_TRUE(read.done);
  EXPECT_EQ(read.error, aborted);
  EXPECT_TRUE(written.done);
  EXPECT_EQ(written.error, aborted);
  EXPECT_FALSE(ddc.hasExchangeInProgress());
  EXPECT_EQ(clock.pendingCount(), 0u);

  // Abandoning is permanent for the transport: a new read fails with the same error before its
  // first wait, and the frame count stays as it was.
  Outcome<VCPValue> later;
  auto again = capture(ddc.read(VCPCode::brightness, 2), later, clock);
  EXPECT_TRUE(later.done);
  EXPECT_EQ(later.error, aborted);
  EXPECT_EQ(busLines(desk).size(), frames);
}

// While a set waits for its turn, newer values for the same code replace its value instead of
// queuing. The first write stays pending and carries the frame; the second and third report
// success at once, although the frame is still to come.
TEST_F(DDCTransport, WritesWhileTheChainIsBusyPutOneSetWithTheNewestValue) {
  discover();
  Outcome<VCPValue> read;
  auto reading = capture(ddc.read(VCPCode::brightness, 2), read, clock);  // holds the chain for 40 ms
  Outcome<bool> first, second, third;
  auto a = capture(ddc.write(VCPCode::brightness, 10, 2), first, clock);
  auto b = capture(ddc.write(VCPCode::brightness, 20, 2), second, clock);
  auto c = capture(ddc.write(VCPCode::brightness, 30, 2), third, clock);
  EXPECT_FALSE(first.done);
  EXPECT_TRUE(second.done && second.value);
  EXPECT_TRUE(third.done && third.value);
  clock.advance(1s);
  EXPECT_TRUE(first.done && first.value);
  // 1E is 30, the third value. 10 and 20 never reach the bus.
  EXPECT_EQ(sets(2), (std::vector<std::string>{"84 03 10 00 1E B6"}));
}

TEST_F(DDCTransport, AWriteDuringTheFlushPauseIsSentAfterThePause) {
  discover();
  Outcome<bool> first, second;
  const Instant start = clock.monotonicNow();
  auto a = capture(ddc.write(VCPCode::brightness, 10, 2), first, clock);
  clock.advance(10ms);
  // The first value is already on the bus, so this one can't be merged into it and needs a frame
  // of its own.
  auto b = capture(ddc.write(VCPCode::brightness, 20, 2), second, clock);
  EXPECT_FALSE(second.done);
  // The clock now stands at 49 ms, one short of the end of the pause. The next millisecond ends
  // the first write and sends the second frame, whose own pause then runs to 100 ms.
  clock.advance(39ms);
  EXPECT_EQ(sets(2).size(), 1u);
  clock.advance(1ms);
  EXPECT_EQ(first.at - start, 50ms);
  EXPECT_EQ(sets(2).size(), 2u);
  clock.advance(50ms);
  EXPECT_TRUE(second.done);
}

TEST_F(DDCTransport, BadChecksumsAreRetriedAfterFiftyMillisecondPauses) {
  discover();
  monitor(2, [](SimulatedMonitor& m) { m.badChecksums = 2; });
  ScopedLogCapture log;
  const Instant start = clock.monotonicNow();
  Outcome<VCPValue> read;
  auto task = capture(ddc.read(VCPCode::brightness, 2), read, clock);
  // The attempts start at 0, 90 and 180 ms and the replies are read at 40, 130 and 220 ms, so at
  // 219 ms the good reply is still outstanding.
  clock.advance(219ms);
  EXPECT_FALSE(read.done);
  clock.advance(1ms);  // three times 40 ms to the reply and two pauses of 50 ms
  ASSERT_TRUE(read.done);
  EXPECT_EQ(read.at - start, 220ms);
  EXPECT_EQ(read.value, (VCPValue{30, 100}));
  EXPECT_EQ(busLines(desk, "i2c write").size(), 3u);
  // Failures that a retry makes good are not logged.
  EXPECT_TRUE(log.messages("DDC").empty());
}

TEST_F(DDCTransport, ThreeBadRepliesFailWithTheLastErrorAndOneLogLine) {
  discover();
  // As many bad replies as a read has attempts, so none is left for a good one.
  monitor(2, [](SimulatedMonitor& m) { m.badChecksums = 3; });
  ScopedLogCapture log;
  Outcome<VCPValue> read;
  auto task = capture(ddc.read(VCPCode::brightness, 2), read, clock);
  clock.advance(1s);
  ASSERT_TRUE(read.error);
  EXPECT_EQ(*read.error, DDCError::badChecksum());
  EXPECT_EQ(log.messages("DDC"), (std::vector<std::string>{"Get-VCP 10 on 2 failed: bad checksum in the reply"}));
}

// A reply saying that the code is unsupported is a definite answer, unlike a damaged or absent
// one. It ends the read on the first attempt, without the retries.
TEST_F(DDCTransport, AnUnsupportedCodeIsAskedOnce) {
  discover();
  ScopedLogCapture log;
  Outcome<VCPValue> read;
  auto task = capture(ddc.read(VCPCode::mute, 2), read, clock);
  clock.advance(1s);
  EXPECT_EQ(read.error, DDCError::unsupported());
  EXPECT_EQ(busLines(desk, "i2c write").size(), 1u);
  EXPECT_EQ(log.messages("DDC"), (std::vector<std::string>{"Get-VCP 8d on 2 failed: unsupported"}));
}

TEST_F(DDCTransport, ReadingTooEarlyOrAfterAWriteWithoutItsPauseGetsNoAnswer) {
  discover();
  monitor(2, [](SimulatedMonitor& m) { m.replyDelay = 100ms; });  // slower than the 40 ms wait
  Outcome<VCPValue> read;
  auto task = capture(ddc.read(VCPCode::brightness, 2), read, clock);
  clock.advance(1s);
  EXPECT_EQ(read.error, DDCError::noReply());
  // 6E 80 BE is the null message: a length byte of 80 means no data, and BE is its checksum, 50 ^
  // 6E ^ 80. The transport treats it as no reply and has to tell it from a value of zero.
  EXPECT_EQ(busLines(desk, "i2c read").back(), "i2c read 2 37/51: 6E 80 BE 00 00 00 00 00 00 00 00 00");
}

// Each request names the offset reached so far, and the string ends when a fragment comes back
// empty. A text of 100 characters in pieces of 32 therefore takes four fragments with data, the
// last of 4 characters, and a fifth request at offset 100.
TEST_F(DDCTransport, CapabilitiesComeInFragmentsAtTheirOffsets) {
  discover();
  const std::string text = "(prot(monitor)type(lcd)model(T100)cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 10 12 14(05 08 0B) 16)xyzw)";
  ASSERT_EQ(text.size(), 100u);
  monitor(2, [&](SimulatedMonitor& m) {
    m.capabilities = text;
    m.fragmentSize = 32;
  });
  Outcome<std::string> caps;
  auto task = capture(ddc.capabilities(2), caps, clock);
  clock.advance(2s);
  ASSERT_TRUE(caps.value);
  EXPECT_EQ(*caps.value, text);
  std::vector<int> offsets;
  for (const auto& line : busLines(desk, "i2c write 2 37/51: 83 F3 ")) {
    // Takes the two hex bytes after the F3 opcode, high byte first: "00 60" gives 0 * 256 + 96 =
    // 96.
    const auto bytes = line.substr(line.find("F3 ") + 3, 5);
    offsets.push_back(std::stoi(bytes.substr(0, 2), nullptr, 16) * 256 + std::stoi(bytes.substr(3, 2), nullptr, 16));
  }
  EXPECT_EQ(offsets, (std::vector<int>{0, 32, 64, 96, 100}));
}

TEST_F(DDCTransport, CapabilitiesStopAtTwoKilobytes) {
  discover();
  // 3000 characters are more than the transport accepts. It stops asking at the limit and returns
  // what it has as a success, so a monitor that never sends an empty fragment can't keep it
  // reading forever.
  monitor(2, [](SimulatedMonitor& m) { m.capabilities = std::string(3000, 'a'); });
  Outcome<std::string> caps;
  auto task = capture(ddc.capabilities(2), caps, clock);
  clock.advance(60s);
  ASSERT_TRUE(caps.value);
  EXPECT_EQ(caps.value->size(), 2048u);  // 64 fragments of 32
}

// An empty first fragment would also be a valid end of the string. With nothing collected before
// it, the result is an error rather than an empty string, so callers needn't check for one.
TEST_F(DDCTransport, EmptyCapabilitiesAreNoReply) {
  discover();
  monitor(2, [](SimulatedMonitor& m) { m.capabilities.clear(); });
  ScopedLogCapture log;
  Outcome<std::string> caps;
  auto task = capture(ddc.capabilities(2), caps, clock);
  clock.advance(1s);
  EXPECT_EQ(caps.error, DDCError::noReply());
  EXPECT_EQ(log.messages("DDC"), (std::vector<std::string>{"Capabilities on 2 failed: no reply from the monitor"}));
}

TEST_F(DDCTransport, TransfersToTwoDisplaysInterleaveButNeverOnOneDisplay) {
  discover();
  Outcome<VCPValue> a, b, c;
  auto ta = capture(ddc.read(VCPCode::brightness, 2), a, clock);
  auto tb = capture(ddc.read(VCPCode::brightness, 5), b, clock);
  auto tc = capture(ddc.read(VCPCode::volume, 2), c, clock);
  // Before the clock moves, each display has its first request on the bus, while the volume read
  // waits behind the brightness read of display 2.
  EXPECT_EQ(busLines(desk), (std::vector<std::string>{"i2c write 2 37/51: 82 01 10 AC", "i2c write 5 37/51: 82 01 10 AC"}));
  clock.advance(1s);
  EXPECT_EQ(a.value, (VCPValue{30, 100}));
  EXPECT_EQ(b.value, (VCPValue{70, 100}));
  EXPECT_EQ(c.value, (VCPValue{10, 100}));
  EXPECT_EQ(c.at - a.at, 90ms);  // the monitor's 50 ms rest after its reply, then 40 ms to the next
}

// A second caller that arrives while discovery is running joins it: both get the same set from one
// probe per external monitor and one log line. The built-in panel isn't probed.
TEST_F(DDCTransport, DiscoveryKeepsTheAnsweringMonitors) {
  ScopedLogCapture log;
  Outcome<std::set<DisplayID>> found, again;
  auto first = capture(ddc.controllableDisplays(), found, clock);
  auto second = capture(ddc.controllableDisplays(), again, clock);
  clock.advance(1s);
  EXPECT_EQ(found.value, (std::set<DisplayID>{2, 5}));
  EXPECT_EQ(again.value, found.value);
  EXPECT_EQ(log.messages("DDC"), (std::vector<std::string>{"DDC controllable displays: [2, 5]"}));
  EXPECT_EQ(busLines(desk, "i2c write").size(), 2u);  // one probe each, for both callers
}

TEST_F(DDCTransport, AMonitorAddedWhileRunningIsFoundAndControllable) {
  discover();
  ScopedLogCapture log;
  // The new desk keeps displays 2 and 5 and adds 7. The test doesn't call invalidate(), so the
  // transport has to notice the change without help.
  desk.followFile(DeskFile::parse(testing::ddcDeskText(R"desk(,
    {"id": 7, "vendor": 4268, "model": 700, "serial": 77, "ddc": {"vcp": {"10": [40, 100]}}})desk"), "/tmp"));
  Outcome<std::set<DisplayID>> found;
  auto task = capture(ddc.controllableDisplays(), found, clock);
  clock.advance(1s);
  EXPECT_EQ(found.value, (std::set<DisplayID>{2, 5, 7}));
  Outcome<VCPValue> read;
  auto reading = capture(ddc.read(VCPCode::brightness, 7), read, clock);
  clock.advance(1s);
  EXPECT_EQ(read.value, (VCPValue{40, 100}));
  EXPECT_EQ(log.messages("DDC"), (std::vector<std::string>{"DDC controllable displays: [2, 5, 7]"}));
}

TEST_F(DDCTransport, SilentAndUnsupportedMonitors) {
  monitor(5, [](SimulatedMonitor& m) { m.noReply = true; });
  monitor(2, [](SimulatedMonitor& m) { m.vcp.erase(0x10); });  // answers, but not for brightness
  ScopedLogCapture log;
  Outcome<std::set<DisplayID>> found;
  auto task = capture(ddc.controllableDisplays(), found, clock);
  clock.advance(1s);
  // Display 2 stays in the set although it lacks brightness: an "unsupported" reply still proves
  // that the monitor speaks DDC/CI.
  EXPECT_EQ(found.value, (std::set<DisplayID>{2}));
  EXPECT_EQ(log.messages("DDC"), (std::vector<std::string>{"Display 5 doesn't answer DDC/CI: no reply from the monitor",
                                                           "DDC controllable displays: [2]"}));
  // A display that discovery left out is refused as unsupported, which is a different error from
  // the noReply that its probe ended with.
  Outcome<bool> write;
  auto writing = capture(ddc.write(VCPCode::brightness, 1, 5), write, clock);
  clock.advance(1s);
  EXPECT_EQ(write.error, DDCError::unsupported());
}

// Each display change probes again: a monitor without DDC/CI is told once at notice level, then
// at debug level only, until it answers; falling silent after that is told again.
TEST_F(DDCTransport, ASilentMonitorIsToldOnceUntilItAnswers) {
  ScopedLogCapture log;
  // One round of a display change. invalidate() comes first, as otherwise the earlier discovery's
  // answer could be reused and the monitor's new behaviour would not be seen.
  const auto probe = [&](bool silent) {
    monitor(5, [silent](SimulatedMonitor& m) { m.noReply = silent; });
    Outcome<bool> done;
    auto dropping = capture(ddc.invalidate(), done, clock);
    Outcome<std::set<DisplayID>> found;
    auto task = capture(ddc.controllableDisplays(), found, clock);
    clock.advance(1s);
    EXPECT_EQ(found.value, (silent ? std::set<DisplayID>{2} : std::set<DisplayID>{2, 5}));
  };
  // The rounds give notice, debug, debug, no line for the round that answers, and notice again,
  // hence four records from five rounds.
  for (const bool silent : {true, true, true, false, true}) probe(silent);
  std::vector<LogLevel> told;
  for (const auto& record : log.records())
    if (record.message == "Display 5 doesn't answer DDC/CI: no reply from the monitor") told.push_back(record.level);
  EXPECT_EQ(told, (std::vector<LogLevel>{LogLevel::notice, LogLevel::debug, LogLevel::debug, LogLevel::notice}));
}

TEST_F(DDCTransport, InvalidateWalksAndProbesAgain) {
  discover();
  Outcome<bool> done;
  auto dropping = capture(ddc.invalidate(), done, clock);
  Outcome<std::set<DisplayID>> found;
  auto task = capture(ddc.controllableDisplays(), found, clock);
  clock.advance(1s);
  EXPECT_EQ(found.value, (std::set<DisplayID>{2, 5}));
  // discover() cleared the journal, so these two probes belong to the second discovery.
  EXPECT_EQ(busLines(desk, "i2c write").size(), 2u);
}

// Displays 5 and 2 report the same vendor and model and no serial, so their attributes can't tell
// them apart. Their different brightness values show which monitor each read reached: swapped
// handles would give 30 and 70, a shared one the same value twice.
TEST(DDCDiscovery, IdenticalMonitorsEachGetTheirOwnAVService) {
  VirtualClock clock;
  InPlaceTransferExecutor executor;
  DeskState desk(DeskFile::parse(R"desk({"displays": [
    {"id": 5, "vendor": 4268, "model": 200, "ddc": {"vcp": {"10": [70, 100]}}},
    {"id": 2, "vendor": 4268, "model": 200, "ddc": {"vcp": {"10": [30, 100]}}},
    {"id": 3, "vendor": 4268, "model": 201, "registry": {"location": "Internal"}, "ddc": {"vcp": {"10": [1, 100]}}}
  ]})desk", "/tmp"));
  IOAVServiceDDC ddc(desk, clock, executor);
  Outcome<std::set<DisplayID>> found;
  Outcome<VCPValue> five, two;
  auto task = capture(ddc.controllableDisplays(), found, clock);
  // Both reads are started before discovery has finished and have to wait for its result instead
  // of failing.
  auto a = capture(ddc.read(VCPCode::brightness, 5), five, clock);
  auto b = capture(ddc.read(VCPCode::brightness, 2), two, clock);
  clock.advance(1s);
  EXPECT_EQ(found.value, (std::set<DisplayID>{2, 5}));  // display 3's AV service is not external
  EXPECT_EQ(five.value, (VCPValue{70, 100}));
  EXPECT_EQ(two.value, (VCPValue{30, 100}));
}

TEST(DDCTransportWithoutIOKit, EveryDisplayIsUnreachable) {
  VirtualClock clock;
  InPlaceTransferExecutor executor;
  DeskState desk(DeskFile::parse(testing::ddcDeskText(), "/tmp"));
  // Set before the transport is built, so that it doesn't get to see the function at any point.
  desk.setMissing("IOAVServiceReadI2C");
  ScopedLogCapture log;
  IOAVServiceDDC ddc(desk, clock, executor);
  Outcome<std::set<DisplayID>> found;
  auto task = capture(ddc.controllableDisplays(), found, clock);
  Outcome<VCPValue> read;
  auto reading = capture(ddc.read(VCPCode::brightness, 2), read, clock);
  clock.advance(1s);
  // The outcome is a successful empty set, not an error, so callers can treat this desk like one
  // without controllable monitors.
  EXPECT_EQ(found.value, std::set<DisplayID>{});
  EXPECT_EQ(read.error, DDCError::unsupported());
  EXPECT_EQ(log.messages("DDC"), (std::vector<std::string>{"IOAVService symbols unavailable; DDC disabled",
                                                           "DDC controllable displays: []"}));
}

// Acceptance: a slider flood of 1,000 writes over one second.
TEST_F(DDCTransport, SliderFloodPutsFewFramesAndEndsWithTheLastValue) {
  discover();
  // capture() keeps a reference to its outcome. Each one is allocated separately so that it stays
  // in place when the vector grows.
  std::vector<std::unique_ptr<Outcome<bool>>> outcomes;
  std::vector<QCoro::Task<void>> tasks;
  int waited = 0;
  const Instant start = clock.monotonicNow();
  std::optional<Instant> lastFrameAt;
  std::size_t frames = 0;
  // Notes the time whenever the number of frames has changed. It runs after each write and each
  // millisecond, so lastFrameAt is exact to the millisecond.
  const auto watch = [&] {
    const auto now = sets(2).size();
    if (now != frames) lastFrameAt = clock.monotonicNow();
    frames = now;
  };
  // The value rises by one every ten writes, from 0 to 99.
  for (int i = 0; i < 1000; ++i) {
    outcomes.push_back(std::make_unique<Outcome<bool>>());
    tasks.push_back(capture(ddc.write(VCPCode::brightness, static_cast<std::uint16_t>(i / 10), 2), *outcomes.back(), clock));
    // A write that isn't done on return either sent a frame or opened a new pending value. Those
    // merged into a pending value are done already and aren't counted.
    if (!outcomes.back()->done) ++waited;
    watch();
    clock.advance(1ms);
    watch();
  }
  const Instant lastWrite = start + 999ms;
  for (int step = 0; step < 200; ++step) {
    clock.advance(1ms);
    watch();
  }
  // With a 50 ms pause after each frame, frames go out at 0, 50, 100 and so on up to 1000 ms,
  // which makes 21. The last one carries the value written at 999 ms.
  EXPECT_LE(frames, 21u);
  EXPECT_EQ(static_cast<std::size_t>(waited), frames);  // every pending value made exactly one frame
  EXPECT_EQ(sets(2).back(), "84 03 10 00 63 CB");       // 99, the last value
  ASSERT_TRUE(lastFrameAt);
  // A value written just after a frame waits for one full pause at worst.
  EXPECT_LE(*lastFrameAt - lastWrite, 50ms);
  EXPECT_TRUE(std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o->done && o->value; }));
}

// Awaits each step in turn, so the read is requested after the write has ended its pause and has
// to return the value just set.
QCoro::Task<void> writeThenRead(IOAVServiceDDC& ddc) {
  const auto displays = co_await ddc.controllableDisplays();
  EXPECT_EQ(displays, (std::set<DisplayID>{2, 5}));
  co_await ddc.write(VCPCode::brightness, 64, 5);
  const auto value = co_await ddc.read(VCPCode::brightness, 5);
  EXPECT_EQ(value, (VCPValue{64, 100}));
}

// The application's executor: the I2C calls on a thread of the display's own, real time.
TEST(DDCTransportOnThreads, ReadsAndWritesThroughTheWorkerThreads) {
  SystemClock clock;
  ThreadTransferExecutor executor;
  DeskState desk(DeskFile::parse(testing::ddcDeskText(), "/tmp"));
  // Declared last and so destroyed first, while the desk, the clock and the executor it was given
  // still exist.
  IOAVServiceDDC ddc(desk, clock, executor);
  testing::runTask(writeThenRead(ddc));
}

}  // namespace
}  // namespace tarnivox

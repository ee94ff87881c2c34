// The transport over monitors with real monitors' habits: silent codes, bus errors, slow and
// busy monitors, hot-plugs and a registry that disagrees with the display server.
#include <gtest/gtest.h>

#include <cerrno>

#include "DDCTestDesk.hpp"
#include "DDCTransportFixture.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Platform/DDC/DDCBrightnessService.hpp"
#include "Platform/DDC/IOAVServiceDDC.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::Outcome;
using testing::busLines;
using testing::capture;

// Adds two shortcuts to the fixture: one looks into the simulated monitor, the other runs a whole
// brightness read over the bus.
class RealisticMonitor : public testing::DDCTransportFixture {
 protected:
  // Reads the monitor's own value without any bus traffic, so it shows whether a set really
  // arrived. The code has to be present in the monitor's table, as at() throws otherwise.
  std::uint16_t current(DisplayID display, std::uint8_t code) {
    return desk.read([&](const Desk& d) { return d.display(display)->ddc->vcp.at(code).current; });
  }
  // Starts a read and advances the clock by wait, which also moves on exchanges that the test
  // started before. wait has to outlast the read, with its retries and whatever is queued ahead of
  // it, because the outcome that the task fills lives in this call.
  Outcome<VCPValue> readBrightness(DisplayID display, Duration wait = 1s) {
    Outcome<VCPValue> read;
    auto task = capture(ddc.read(VCPCode::brightness, display), read, clock);
    clock.advance(wait);
    return read;
  }
};

TEST_F(RealisticMonitor, ANullMessageMonitorWithoutBrightnessDropsOut) {
  monitor(2, [](SimulatedMonitor& m) {
    m.vcp.erase(0x10);
    // The monitor answers an unknown code with a null message instead of an "unsupported" reply.
    // That can't be told from silence, so the probe uses up its attempts and leaves the display
    // out.
    m.unsupportedAnswer = SimulatedMonitor::UnsupportedAnswer::nullMessage;
  });
  ScopedLogCapture log;
  Outcome<std::set<DisplayID>> found;
  auto task = capture(ddc.controllableDisplays(), found, clock);
  clock.advance(1s);
  EXPECT_EQ(found.value, (std::set<DisplayID>{5}));
  EXPECT_EQ(log.messages("DDC"), (std::vector<std::string>{"Display 2 doesn't answer DDC/CI: no reply from the monitor",
                                                           "DDC controllable displays: [5]"}));
  EXPECT_EQ(busLines(desk, "i2c write 2").size(), 3u);  // the probe's three attempts
}

// Display 2 answers the brightness request with zeros, which give no usable level. The refresh
// still completes, leaves display 2 without a value and reads display 5 as usual.
TEST_F(RealisticMonitor, AZerosMonitorWithoutBrightnessStaysControllableButHasNoLevel) {
  monitor(2, [](SimulatedMonitor& m) {
    m.vcp.erase(0x10);
    m.unsupportedAnswer = SimulatedMonitor::UnsupportedAnswer::zeros;
  });
  DDCBrightnessService brightness(ddc);
  Outcome<bool> refreshed;
  auto task = capture(brightness.refresh(), refreshed, clock);
  clock.advance(1s);
  ASSERT_TRUE(refreshed.done);
  EXPECT_FALSE(brightness.brightness(2));
  EXPECT_TRUE(brightness.brightness(5));
}

TEST_F(RealisticMonitor, InjectedBusErrorsAreRetriedWithinTheAttempts) {
  discover();
  // The desk's "not responding" reaches the transport as the kernel's I/O error would.
  const std::string notResponding = "I2C bus error: Input/output error (errno 5)";
  struct Case {
    int errors;
    bool succeeds;
    Duration took;
  };
  // A failed write ends its attempt at once; then 50 ms to the next attempt.
  for (const auto& [errors, succeeds, took] : std::vector<Case>{{1, true, 90ms}, {2, true, 140ms}, {3, false, 100ms}}) {
    SCOPED_TRACE(errors);
    // Lets the rest after the previous exchange run out, so that the measured time starts with a
    // free display.
    clock.advance(1s);
    // Copied into count because a structured binding can't be captured by name in C++17.
    monitor(2, [count = errors](SimulatedMonitor& m) { m.ioErrors = count; });
    ScopedLogCapture log;
    const Instant start = clock.monotonicNow();
    Outcome<VCPValue> read;
    auto task = capture(ddc.read(VCPCode::brightness, 2), read, clock);
    clock.advance(1s);
    ASSERT_TRUE(read.done);
    EXPECT_EQ(read.at - start, took);
    if (succeeds) {
      EXPECT_EQ(read.value, (VCPValue{30, 100}));
      EXPECT_TRUE(log.messages("DDC").empty());
    } else {
      // The error of the last attempt keeps its errno, so callers can tell an I/O error from a
      // device that is gone.
      EXPECT_EQ(read.error, DDCError::ioFailed(DDCStatus::busError(EIO)));
      EXPECT_EQ(log.messages("DDC"), (std::vector<std::string>{"Get-VCP 10 on 2 failed: " + notResponding}));
    }
  }
  // A capabilities fragment has five attempts: three errors then the string.
  monitor(2, [](SimulatedMonitor& m) { m.ioErrors = 3; });
  Outcome<std::string> caps;
  auto task = capture(ddc.capabilities(2), caps, clock);
  clock.advance(2s);
  // Three errors in a row would have ended a get-VCP.
  EXPECT_EQ(caps.value, "(prot(monitor)type(lcd)model(A)vcp(10 62))");
}

TEST_F(RealisticMonitor, ErrorsAtARateFollowTheirSeedAndSomeReadsGetThrough) {
  discover();
  monitor(2, [](SimulatedMonitor& m) {
    // The fixed seed makes the errors fall in the same places on each run, so the count below is
    // repeatable.
    m.ioErrorRate = 0.3;
    m.ioErrorSeed = 11;
  });
  int values = 0;
  for (int i = 0; i < 20; ++i) {
    if (readBrightness(2).value) ++values;
  }
  EXPECT_GT(values, 10);
  // Shows that errors did occur and the reads didn't simply have a clean bus.
  EXPECT_FALSE(busLines(desk, "i2c fault").empty());
}

TEST_F(RealisticMonitor, AMonitorReadyAt45MillisecondsIsReadAfterOneRetry) {
  discover();
  monitor(2, [](SimulatedMonitor& m) { m.wakeMargin = 5ms; });
  // Only an idle monitor needs the extra 5 ms. The first request wakes it, so the second is
  // answered within the usual 40 ms.
  clock.advance(5s);  // the monitor dozes off
  const Instant start = clock.monotonicNow();
  const auto read = readBrightness(2);
  EXPECT_EQ(read.value, (VCPValue{30, 100}));
  EXPECT_EQ(read.at - start, 130ms);  // 40 ms, the null message, 50 ms, 40 ms
  EXPECT_EQ(busLines(desk, "i2c write").size(), 2u);
}

TEST_F(RealisticMonitor, ARequestDuringTheBusyPeriodAfterAnInputSwitchIsRetried) {
  discover();
  monitor(2, [](SimulatedMonitor& m) {
    m.vcp[0x60] = {0x0F, 0x12};
    // The input frame goes out at 0 and the monitor is busy until 150 ms. The read's requests at
    // 50 and 140 ms fall into that time; the third, at 230 ms, is answered at 270.
    m.busy.input = 150ms;
  });
  Outcome<bool> switched;
  auto switching = capture(ddc.write(VCPCode::input, 0x11, 2), switched, clock);
  const auto read = readBrightness(2);
  EXPECT_TRUE(switched.value);
  EXPECT_EQ(current(2, 0x60), 0x11);
  EXPECT_EQ(read.value, (VCPValue{30, 100}));
  EXPECT_EQ(busLines(desk, "i2c write 2 37/51: 82").size(), 3u);  // two unanswered during the busy time
}

// Busy for longer than three read attempts last (the built-in desk's 27-inch monitor: 1 s after a
// restore code or powering off, 2 s after an input switch): the set-VCP sent next is not lost,
// and a get-VCP is answered once the monitor takes requests again.
TEST_F(RealisticMonitor, RequestsAfterAWriteThatMakesTheMonitorBusyWaitUntilItAnswers) {
  discover();
  monitor(2, [](SimulatedMonitor& m) {
    m.vcp[0x08] = {0, 1};
    m.vcp[0x60] = {0x0F, 0x12};
    m.vcp[0xD6] = {1, 5};
    // Three read attempts last 220 ms from the first request to the last reply, so the first three
    // of these busy times outlast a plain series of retries.
    m.busy = {1s, 2s, 1s, 200ms};  // reset, input, power off, save
  });
  struct Case {
    const char* what;
    VCPCode code;
    std::uint16_t value;
  };
  // Rises each round, to 21, 22 and 23, so that a lost set can't be hidden by the value of the
  // round before.
  std::uint16_t volume = 20;
  for (const auto& [what, code, value] : {Case{"colour reset", VCPCode::restoreColor, 1},
                                          Case{"input switch", VCPCode::input, 0x11},
                                          Case{"power off", VCPCode::power, 4}}) {
    SCOPED_TRACE(what);
    Outcome<bool> busying, written;
    auto first = capture(ddc.write(code, value, 2), busying, clock);
    auto second = capture(ddc.write(VCPCode::volume, ++volume, 2), written, clock);
    // The read queues behind both writes. 5 s leaves room for the longest busy time, the 2 s after
    // the input switch.
    const auto read = readBrightness(2, 5s);
    EXPECT_TRUE(busying.value);
    EXPECT_EQ(current(2, rawValue(code)), value);
    EXPECT_TRUE(written.value);
    EXPECT_EQ(current(2, 0x62), volume);
    EXPECT_EQ(read.value, (VCPValue{30, 100}));
  }
}

TEST_F(RealisticMonitor, ASetRightAfterAReadIsNotLostInTheMonitorsRest) {
  discover();
  Outcome<VCPValue> read;
  auto reading = capture(ddc.read(VCPCode::brightness, 2), read, clock);
  Outcome<bool> written;
  // Queued while the read is waiting. The reply comes at 40 ms and the monitor then rests for 50,
  // so the set has to be held until 90 ms; sent straight after the reply it would be lost.
  auto writing = capture(ddc.write(VCPCode::brightness, 80, 2), written, clock);
  clock.advance(1s);
  EXPECT_EQ(read.value, (VCPValue{30, 100}));
  EXPECT_TRUE(written.value);
  EXPECT_EQ(current(2, 0x10), 80);
}

TEST_F(RealisticMonitor, AStaleReplyFromAMonitorThatRestsLongerIsRetried) {
  discover();
  monitor(2, [](SimulatedMonitor& m) {
    // Longer than the 50 ms the transport leaves after a reply. The volume request goes out at 90
    // ms, while the monitor rests until 120, and the read at 130 ms returns the old brightness
    // reply. The transport has to see that the reply names code 10 and not 62, or it would report
    // 30 as the volume.
    m.restAfterReply = 80ms;
    m.staleReplies = true;
  });
  Outcome<VCPValue> brightness, volume;
  auto first = capture(ddc.read(VCPCode::brightness, 2), brightness, clock);
  auto second = capture(ddc.read(VCPCode::volume, 2), volume, clock);
  clock.advance(1s);
  EXPECT_EQ(brightness.value, (VCPValue{30, 100}));
  EXPECT_EQ(volume.value, (VCPValue{10, 100}));  // the brightness reply again first, then its own
  EXPECT_EQ(busLines(desk, "i2c write 2 37/51: 82 01 62").size(), 2u);
}

TEST_F(RealisticMonitor, ASlowBusTakesItsTimeOnTheTransportsClock) {
  discover();
  monitor(2, [](SimulatedMonitor& m) { m.busDelay = 30ms; });
  const Instant start = clock.monotonicNow();
  const auto read = readBrightness(2);
  EXPECT_EQ(read.value, (VCPValue{30, 100}));
  // The 40 ms count from the end of the write and not from its start, so a slow bus doesn't
  // shorten the monitor's time to prepare its reply.
  EXPECT_EQ(read.at - start, 100ms);  // 30 ms writing, 40 ms waiting, 30 ms reading
}

TEST_F(RealisticMonitor, AfterAHotPlugTheOldHandleFailsAndTheNextDiscoveryFindsTheNewOne) {
  discover();
  // Gives the display a new handle, while the transport still holds the one from discover().
  ASSERT_TRUE(desk.hotPlug(2));
  ScopedLogCapture log;
  const auto stale = readBrightness(2);
  EXPECT_EQ(stale.error, DDCError::ioFailed(DDCStatus::busError(ENODEV)));
  EXPECT_TRUE(busLines(desk).empty());  // nothing reached the monitor
  // The vanished handle dropped the match: the next request discovers the monitor again.
  Outcome<std::set<DisplayID>> found;
  auto finding = capture(ddc.controllableDisplays(), found, clock);
  clock.advance(1s);
  EXPECT_EQ(found.value, (std::set<DisplayID>{2, 5}));
  // The read succeeds through the newly found handle, without a call to invalidate().
  EXPECT_EQ(readBrightness(2).value, (VCPValue{30, 100}));
}

// The registry entry of display 2 disagrees with the display in vendor, model and serial. With one
// external display and one AV service there is just one possible pair, so they are matched anyway.
TEST(RealisticRegistry, OneExternalDisplayAndOneAVServicePairWhateverTheAttributesSay) {
  // second is spliced into the displays array after display 2, so it is either empty or begins
  // with a comma.
  const auto deskWith = [](const std::string& second) {
    return DeskFile::parse(R"desk({"displays": [
      {"id": 1, "builtIn": true, "vendor": 1552, "model": 41010},
      {"id": 2, "vendor": 4268, "model": 200, "serial": 22, "registry": {"vendor": 7, "model": 8, "serial": 9},
       "ddc": {"vcp": {"10": [30, 100]}}})desk" + second + "]}", "/tmp");
  };
  struct Case {
    std::string second;
    std::set<DisplayID> controllable;
  };
  for (const auto& [second, controllable] : std::vector<Case>{
           {"", {2}},
           // Two of each: pairing goes by the attributes, and display 2 has none that match it.
           {R"(, {"id": 3, "vendor": 4268, "model": 300, "ddc": {"vcp": {"10": [5, 100]}}})", {3}},
       }) {
    VirtualClock clock;
    InPlaceTransferExecutor executor;
    DeskState desk(deskWith(second));
    IOAVServiceDDC ddc(desk, clock, executor);
    Outcome<std::set<DisplayID>> found;
    auto task = capture(ddc.controllableDisplays(), found, clock);
    clock.advance(1s);
    EXPECT_EQ(found.value, controllable) << second;
  }
}

TEST(BuiltInDeskDDC, OnlyThe27InchMonitorAnswersAndItsBrightnessIsRead) {
  VirtualClock clock;
  InPlaceTransferExecutor executor;
  DeskState desk(DeskFile::builtIn("/tmp"));
  IOAVServiceDDC ddc(desk, clock, executor);
  DDCBrightnessService brightness(ddc);
  ScopedLogCapture log;
  Outcome<bool> refreshed;
  // refresh() runs the discovery by itself, which is where the two log lines come from.
  auto task = capture(brightness.refresh(), refreshed, clock);
  clock.advance(2s);
  ASSERT_TRUE(refreshed.done);
  EXPECT_EQ(log.messages("DDC"), (std::vector<std::string>{"Display 3 doesn't answer DDC/CI: no reply from the monitor",
                                                           "DDC controllable displays: [2]"}));
  // Has to stop the test on failure, as the next line dereferences the value.
  ASSERT_TRUE(brightness.brightness(2));
  EXPECT_FLOAT_EQ(brightness.brightness(2)->value(), 0.6f);
}

}  // namespace
}  // namespace tarnivox

/*
 * Runs the brightness service over the DDC transport against a simulated desk. Time is a virtual
 * clock, so reads and writes make progress when a test advances it. A refresh reads the monitors'
 * levels, and only a monitor with a level from it accepts a new one; the tests then change the
 * desk behind the service and compare its answers, the monitor's own value and the log.
 */
#include <gtest/gtest.h>

#include "DDCTestDesk.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Platform/DDC/DDCBrightnessService.hpp"
#include "Platform/DDC/IOAVServiceDDC.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::Outcome;
using testing::capture;

class DDCBrightness : public ::testing::Test {
 protected:
  DDCBrightness() : desk(DeskFile::parse(testing::ddcDeskText(), "/tmp")), ddc(desk, clock, executor), service(ddc) {}

  // Two seconds of virtual time must be enough for the whole refresh. A failed ASSERT_TRUE leaves
  // this helper only, and the calling test goes on.
  void refresh() {
    Outcome<bool> done;
    auto task = capture(service.refresh(), done, clock);
    clock.advance(2s);
    ASSERT_TRUE(done.done);
  }
  void setMonitor(DisplayID display, std::uint16_t current, std::uint16_t maximum) {
    desk.modify([&](Desk& d, auto&) { d.display(display)->ddc->vcp[0x10] = {current, maximum}; });
  }
  std::uint16_t monitorLevel(DisplayID display) {
    return desk.read([&](const Desk& d) { return d.display(display)->ddc->vcp.at(0x10).current; });
  }

  VirtualClock clock;
  InPlaceTransferExecutor executor;
  DeskState desk;
  IOAVServiceDDC ddc;
  DDCBrightnessService service;
};

TEST_F(DDCBrightness, BeforeTheFirstRefreshThereIsNoLevelAndNothingIsSent) {
  EXPECT_FALSE(service.brightness(2));
  EXPECT_THROW(service.setBrightness(Brightness(0.5f), 2), DDCError);
  clock.advance(1s);
  EXPECT_TRUE(testing::busLines(desk).empty());
}

TEST_F(DDCBrightness, LevelsAreReadAndSetInTheMonitorsScale) {
  setMonitor(5, 0, 255);
  refresh();
  EXPECT_FLOAT_EQ(service.brightness(2)->value(), 0.3f);
  EXPECT_EQ(service.backend(2), BrightnessBackend::hardware);
  struct Case {
    DisplayID display;
    float level;
    std::uint16_t sent;
  };
  for (const auto& c : {Case{2, 0.0f, 0}, Case{2, 1.0f, 100}, Case{5, 0.5f, 128}}) {
    service.setBrightness(Brightness(c.level), c.display);
    clock.advance(200ms);
    EXPECT_EQ(monitorLevel(c.display), c.sent) << c.level;
  }
  EXPECT_FLOAT_EQ(service.brightness(5)->value(), 128.0f / 255.0f);
}

// With a maximum of 0 there is no scale to divide by, so the monitor is treated like one that was
// never read.
TEST_F(DDCBrightness, AMonitorWithoutAMaximumHasNoLevel) {
  setMonitor(2, 0, 0);
  refresh();
  EXPECT_FALSE(service.brightness(2));
  EXPECT_THROW(service.setBrightness(Brightness(0.5f), 2), DDCError);
}

TEST_F(DDCBrightness, ALevelSetDuringARefreshOutlivesTheRefreshsReading) {
  // The first refresh is needed because setBrightness throws while the monitor has no level.
  refresh();
  Outcome<bool> done;
  auto task = capture(service.refresh(), done, clock);
  // The desk held 0.3 when this refresh began, and that older reading must not replace the newer
  // 0.9.
  service.setBrightness(Brightness(0.9f), 2);  // while the refresh reads the monitors
  clock.advance(2s);
  ASSERT_TRUE(done.done);
  EXPECT_FLOAT_EQ(service.brightness(2)->value(), 0.9f);
}

TEST_F(DDCBrightness, AMonitorThatStopsAnsweringLosesItsLevel) {
  refresh();
  desk.modify([](Desk& d, auto&) { d.display(5)->ddc->noReply = true; });
  ScopedLogCapture log;
  refresh();
  EXPECT_FALSE(service.brightness(5));
  EXPECT_TRUE(service.brightness(2));
  EXPECT_THROW(service.setBrightness(Brightness(0.5f), 5), DDCError);
  // The transport logs the failed exchange first, then the service logs what it was for.
  EXPECT_EQ(log.messages("DDC"), (std::vector<std::string>{"Get-VCP 10 on 5 failed: no reply from the monitor",
                                                           "DDC brightness read on 5 failed: no reply from the monitor"}));
}

TEST_F(DDCBrightness, AFailedWriteIsLoggedAndTheLevelKept) {
  refresh();
  desk.modify([](Desk& d, auto&) { d.display(2)->enabled = false; });  // gone from the bus
  ScopedLogCapture log;
  // The call does not throw, since the write happens later; its failure shows only in the log, and
  // the level stays at what was asked for.
  service.setBrightness(Brightness(0.6f), 2);
  clock.advance(1s);
  EXPECT_FLOAT_EQ(service.brightness(2)->value(), 0.6f);
  ASSERT_EQ(log.messages("DDC").size(), 2u);
  EXPECT_EQ(log.messages("DDC").back(), "DDC brightness write on 2 failed: unsupported");
}

}  // namespace
}  // namespace tarnivox

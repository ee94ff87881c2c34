#pragma once
// The transport over the DDC/CI test desk, on a virtual clock with transfers run in place.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "DDCTestDesk.hpp"
#include "Platform/DDC/IOAVServiceDDC.hpp"

namespace tarnivox::testing {

class DDCTransportFixture : public ::testing::Test {
 protected:
  explicit DDCTransportFixture(const std::string& extraDisplays = "")
      : desk(DeskFile::parse(ddcDeskText(extraDisplays), "/tmp")), ddc(desk, clock, executor) {}

  // Finds the monitors, then forgets what the discovery put on the bus.
  void discover() {
    Outcome<std::set<DisplayID>> found;
    auto task = capture(ddc.controllableDisplays(), found, clock);
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(found.done);
    desk.clearJournal();
  }
  template <class F>
  void monitor(DisplayID display, F&& edit) {
    desk.modify([&](Desk& d, auto&) { edit(*d.display(display)->ddc); });
  }

  VirtualClock clock;
  InPlaceTransferExecutor executor;
  DeskState desk;
  IOAVServiceDDC ddc;
};

}  // namespace tarnivox::testing

/*
 * Checks which backend a display's brightness goes through: the panel service, DDC, software
 * dimming, pending or none. The panel and, but for one test, DDC are fakes whose level maps the
 * tests edit, while software levels go to the gamma service of the shared stack and on to its
 * gamma tables. A display without a hardware reading stays pending until reconfigure names it.
 * Software levels follow the monitor's hardware key and not its id, so tests change ids or
 * readings and then reconfigure or reapply.
 */
#include <gtest/gtest.h>

#include "BrightnessTestDesk.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "Entities/Brightness/BrightnessError.hpp"
#include "Platform/Brightness/CompositeBrightnessService.hpp"
#include "Platform/DDC/DDCBrightnessService.hpp"
#include "Support/Doubles/FakeDDCService.hpp"
#include "Support/RunTask.hpp"
#include "Entities/VirtualScreen/VirtualScreenConfig.hpp"
#include "System/Sidecar/SidecarFramework.hpp"

namespace tarnivox {
namespace {

class Composite : public ::testing::Test, protected testing::GammaStack {
 protected:
  testing::FakeBrightnessService panel;
  testing::FakeBrightnessService ddc;
  // Bases and members are built in order, so the stack's gamma, repository and desk and both fakes
  // exist before the service that is handed them.
  CompositeBrightnessService service{panel, ddc, gamma, repository, desk};

  Composite() {
    // Levels are filled in after the service is built and still decide its routing, so it has to
    // ask the backends each time and not keep what it saw at construction.
    panel.levels[1] = Brightness(0.6f);
    ddc.levels[2] = Brightness(0.4f);  // a cached reading of maximum 100
  }
};

TEST_F(Composite, RoutesThePanelToHardwareAReadingToDDCAndTheRestToSoftwareOnceProbed) {
  EXPECT_EQ(service.backend(1), BrightnessBackend::hardware);
  EXPECT_EQ(service.backend(2), BrightnessBackend::ddc);
  EXPECT_EQ(service.backend(3), BrightnessBackend::pending);
  EXPECT_EQ(service.brightness(3), std::nullopt);
  EXPECT_THROW(service.setBrightness(Brightness(0.5f), 3), BrightnessError);
  // Displays 1 and 2 are named too, which is why display 2 turns to software at once, without a
  // pending stage, when its DDC level goes away below.
  service.reconfigure({1, 2, 3});
  EXPECT_EQ(service.backend(3), BrightnessBackend::software);
  EXPECT_EQ(service.brightness(3), Brightness(1));

  service.setBrightness(Brightness(0.3f), 1);
  service.setBrightness(Brightness(0.7f), 2);
  EXPECT_EQ(panel.levels[1], Brightness(0.3f));
  EXPECT_EQ(ddc.levels[2], Brightness(0.7f));
  EXPECT_EQ(service.brightness(2), Brightness(0.7f));

  ddc.levels.erase(2);  // its next reading has maximum 0
  EXPECT_EQ(service.backend(2), BrightnessBackend::software);
}

TEST_F(Composite, ApplicationsVirtualDisplaysAndIPadsMayHaveNoBackend) {
  service.reconfigure({4});
  EXPECT_EQ(service.backend(4), BrightnessBackend::software);  // the user's virtual screen
  const auto makeDisplay = [&](DisplayID id, std::uint32_t vendor, std::uint32_t model, DisplayID mirrorOf) {
    desk.modify([&](Desk& live, auto&) {
      // Copied by value before push_back, which may move the vector's elements and leave a
      // reference to display 4 dangling.
      Desk::Display display = *live.display(4);
      display.id = id;
      display.vendor = vendor;
      display.model = model;
      display.mirrorOf = mirrorOf;
      live.displays.push_back(display);
    });
  };
  makeDisplay(40, VirtualScreenConfig::vendorID, VirtualScreenConfig::screenProductID, 2);  // in a mirror set
  makeDisplay(41, VirtualScreenConfig::vendorID, 4660, 0);                                  // a HiDPI backing
  makeDisplay(42, sidecarVendorNumber, sidecarModelNumber, 0);                              // an iPad
  // The panel service has a level for the iPad, yet no backend may come of it: the kind of display
  // outweighs a reading.
  panel.levels[42] = Brightness(0.5f);
  service.reconfigure({40, 41, 42});
  for (const DisplayID display : {40u, 41u, 42u}) {
    EXPECT_EQ(service.backend(display), std::nullopt) << display;
    EXPECT_EQ(service.brightness(display), std::nullopt) << display;
    EXPECT_THROW(service.setBrightness(Brightness(0.5f), display), BrightnessError) << display;
  }
}

TEST_F(Composite, SoftwareLevelGoesToTheGammaTableAndComesBackAfterReconnecting) {
  service.reconfigure({1, 2, 3, 5});
  tables.setRefusesTables(3, false);
  service.setBrightness(Brightness(0.5f), 3);
  EXPECT_TRUE(tables.hasWrittenTables(3));
  // The monitor comes back under a new display id; the remembered key brings its level back
  // before the next reconfiguration.
  desk.modify([](Desk& live, auto&) { live.display(3)->id = 13; });
  // Takes back the written tables, so a table on 13 afterwards can only come from the reapply.
  // Display 13 still has the key 7789-23305-1 of vendor, model and serial.
  gamma.restore();
  service.reapplySoftwareDimming({1, 2, 13, 5});
  EXPECT_EQ(gamma.brightness(13), Brightness(0.5f));
  EXPECT_TRUE(tables.hasWrittenTables(13));
}

TEST_F(Composite, RememberedSoftwareKeyGoesWhenTheMonitorAnswersOverDDC) {
  service.reconfigure({3});
  tables.setRefusesTables(3, false);
  service.setBrightness(Brightness(0.5f), 3);
  ddc.levels[3] = Brightness(0.8f);
  service.reconfigure({3});
  EXPECT_EQ(service.backend(3), BrightnessBackend::ddc);
  EXPECT_FALSE(tables.hasWrittenTables(3));  // the gamma service dropped its level
  service.reapplySoftwareDimming({3});
  EXPECT_FALSE(tables.hasWrittenTables(3));
}

TEST_F(Composite, DDCReadingOfMaximumHundredRoutesToDDCAndOfMaximumZeroToSoftwareOnceProbed) {
  testing::FakeDDCService monitors;
  monitors.monitors[2].values[VCPCode::brightness] = VCPValue{60, 100};
  monitors.monitors[3].values[VCPCode::brightness] = VCPValue{60, 0};
  DDCBrightnessService ddcBrightness(monitors);
  // The refresh has to finish before the routing is asked, as that needs a reading: 60 of 100
  // becomes 0.6, while 60 of 0 gives no fraction and leaves display 3 pending.
  testing::runTask(ddcBrightness.refresh());
  CompositeBrightnessService routed(panel, ddcBrightness, gamma, repository, desk);
  EXPECT_EQ(routed.backend(2), BrightnessBackend::ddc);
  EXPECT_EQ(routed.brightness(2), Brightness(0.6f));
  EXPECT_EQ(routed.backend(3), BrightnessBackend::pending);
  routed.reconfigure({1, 2, 3});
  EXPECT_EQ(routed.backend(3), BrightnessBackend::software);
}

TEST_F(Composite, OnlyThePanelIsObservedForOutsideChanges) {
  for (const DisplayID display : {1u, 2u, 3u}) service.observeExternalChanges(display, [](DisplayID) {});
  EXPECT_TRUE(panel.isObserved(1));
  EXPECT_FALSE(panel.isObserved(2));
  EXPECT_FALSE(ddc.isObserved(2));
}

TEST_F(Composite, BackendFailuresPassThroughUnchanged) {
  panel.failWithStatus = -7;
  try {
    service.setBrightness(Brightness(0.5f), 1);
    FAIL() << "the panel's failure was swallowed";
  } catch (const BrightnessError& error) {
    EXPECT_EQ(error, BrightnessError(BrightnessErrorCase::failed, -7));
  }
}

}  // namespace
}  // namespace tarnivox

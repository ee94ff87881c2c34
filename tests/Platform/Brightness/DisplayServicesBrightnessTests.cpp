/*
 * Tests the panel brightness service on a described desk: readings, settings, a framework with
 * functions missing, and notifications of outside changes. A reading counts only if the panel can
 * be changed and the read succeeds, and it is then limited to 0 to 1. One change on any observed
 * display calls the handlers of all observed displays, each with its own id. Tests let the desk go
 * idle and then turn the Qt event loop before they count calls.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>

#include "BrightnessTestDesk.hpp"
#include "Entities/Brightness/BrightnessError.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Platform/Brightness/DisplayServicesBrightness.hpp"
#include "System/DisplayServices/DisplayServicesFramework.hpp"

namespace tarnivox {
namespace {

// Replaces the whole panel, so fields a caller leaves out go back to their defaults.
void setPanel(DeskState& desk, DisplayID display, PanelBrightness panel) {
  desk.modify([&](Desk& live, auto&) { live.display(display)->panel = panel; });
}

void settle(DeskState& desk) {
  // The order matters: the desk first finishes what it has under way, which may post events, and
  // only then does the event loop run them on this thread.
  desk.waitUntilIdle();
  QCoreApplication::processEvents();
}

TEST(DisplayServicesBrightness, ReadingsAreLimitedToTheLevelRange) {
  DeskState desk(testing::brightnessDesk());
  DisplayServicesBrightness service(desk);
  // NaN needs a case of its own, as it fails both range comparisons and a plain clamp would let it
  // through; it has to read as 0.
  const std::vector<std::pair<float, float>> cases = {{0.4f, 0.4f}, {1.2f, 1}, {std::nanf(""), 0}, {-0.3f, 0}};
  for (const auto& [raw, expected] : cases) {
    setPanel(desk, 1, PanelBrightness{raw});
    EXPECT_EQ(service.brightness(1), Brightness(expected)) << raw;
    EXPECT_EQ(service.backend(1), BrightnessBackend::hardware);
  }
  EXPECT_EQ(service.brightness(2), std::nullopt);  // a monitor has no panel control
  EXPECT_EQ(service.backend(2), std::nullopt);
}

TEST(DisplayServicesBrightness, PanelThatCannotChangeHasNoLevelAndAFailedReadNone) {
  DeskState desk(testing::brightnessDesk());
  DisplayServicesBrightness service(desk);
  setPanel(desk, 1, PanelBrightness{0.5f, false});
  EXPECT_EQ(service.brightness(1), std::nullopt);
  EXPECT_EQ(service.backend(1), std::nullopt);
  // The third field makes the read fail with status 7 although the panel can change.
  setPanel(desk, 1, PanelBrightness{0.5f, true, 7});
  EXPECT_EQ(service.brightness(1), std::nullopt);
  desk.setMissing("DisplayServicesCanChangeBrightness");  // without the check, the reading decides
  setPanel(desk, 1, PanelBrightness{0.5f, false});
  // Asks a service built after the function went missing, since the first one was made while it
  // was still there.
  EXPECT_EQ(DisplayServicesBrightness(desk).brightness(1), Brightness(0.5f));
}

TEST(DisplayServicesBrightness, SettingWritesThePanelOrFailsWithTheStatus) {
  DeskState desk(testing::brightnessDesk());
  DisplayServicesBrightness service(desk);
  service.setBrightness(Brightness(0.3f), 1);
  EXPECT_EQ(service.brightness(1), Brightness(0.3f));
  try {
    service.setBrightness(Brightness(0.3f), 2);
    FAIL() << "set a monitor without a panel control";
  } catch (const BrightnessError& error) {
    EXPECT_EQ(error, BrightnessError(BrightnessErrorCase::failed, DeskStatus::illegalArgument));
  }
  // The fourth field fails the setting with -5; a panel that can change and be read may still
  // refuse a level.
  setPanel(desk, 1, PanelBrightness{0.5f, true, 0, -5});
  EXPECT_THROW(service.setBrightness(Brightness(0.1f), 1), BrightnessError);
}

TEST(DisplayServicesBrightness, MissingFunctionsAreLoggedOnceAndDisableTheService) {
  for (const char* missing : {"DisplayServices", "DisplayServicesGetBrightness", "DisplayServicesSetBrightness"}) {
    DeskState desk(testing::brightnessDesk());
    desk.setMissing(missing);
    ScopedLogCapture log;
    DisplayServicesBrightness service(desk);
    EXPECT_EQ(log.messages("Brightness"),
              std::vector<std::string>{"DisplayServices brightness symbols unavailable; brightness control disabled"});
    EXPECT_EQ(service.brightness(1), std::nullopt) << missing;
    // The panel control can still set a level without the getter, so the unsupported error is
    // expected only for the other two.
    if (std::string(missing) != "DisplayServicesGetBrightness") {
      try {
        service.setBrightness(Brightness(0.5f), 1);
        FAIL() << missing;
      } catch (const BrightnessError& error) {
        EXPECT_EQ(error.errorCase(), BrightnessErrorCase::unsupported);
      }
    }
  }
}

TEST(DisplayServicesBrightness, OneNotificationCallsEveryRegisteredHandlerWithItsOwnDisplay) {
  Desk described = testing::brightnessDesk();
  described.display(2)->panel = PanelBrightness{};
  described.display(3)->panel = PanelBrightness{};
  DeskState desk(std::move(described));
  DisplayServicesBrightness service(desk);
  std::vector<DisplayID> calls;
  for (const DisplayID display : {1u, 2u, 3u})
    service.observeExternalChanges(display, [&calls](DisplayID changed) { calls.push_back(changed); });
  // A second handler for an already observed display is dropped, so 99 must not turn up among the
  // calls.
  service.observeExternalChanges(1, [&calls](DisplayID) { calls.push_back(99); });  // the first handler stays
  DisplayServicesFramework::changeExternally(desk, 2, 0.1f);
  settle(desk);
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (std::vector<DisplayID>{1, 2, 3}));
}

TEST(DisplayServicesBrightness, FailedRegistrationIsLoggedAndMayBeTriedAgain) {
  DeskState desk(testing::brightnessDesk());
  DisplayServicesBrightness service(desk);
  ScopedLogCapture log;
  int calls = 0;
  service.observeExternalChanges(2, [&calls](DisplayID) { ++calls; });
  EXPECT_EQ(log.messages("Brightness"),
            std::vector<std::string>{"Brightness change notifications unavailable for display 2: 1001"});
  desk.modify([](Desk& live, auto&) { live.display(2)->panel = PanelBrightness{}; });
  // Accepted because the failed attempt did not count as a registration; a single call shows that
  // only one of the two handlers is live.
  service.observeExternalChanges(2, [&calls](DisplayID) { ++calls; });
  DisplayServicesFramework::changeExternally(desk, 2, 0.2f);
  settle(desk);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tarnivox

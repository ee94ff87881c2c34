// A Wayland world whose compositor lends no capture and no keys of its own (here neither an X
// server, nor Mutter, nor KWin: the connectors' list) takes both from the desktop portal where the
// session's portal offers them, and keeps the desk's keys and no capture where it offers none. The
// session bus is a private one of this program's own, named before anything uses the session bus.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "App/Composition/LinuxFacilities.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Linux/Portal/PortalGlobalShortcuts.hpp"
#include "Support/PortalStandIn.hpp"
#include "Support/PrivateBus.hpp"
#include "Support/LinuxWorldDesk.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

TEST(PortalWorldFacilities, TakeCaptureAndKeysFromThePortalOnlyWhereTheSessionOffersIt) {
  testing::PrivateBus session;
  ASSERT_FALSE(session.address().isEmpty());
  qputenv("DBUS_SESSION_BUS_ADDRESS", session.address().toUtf8());
  testing::PrivateBus system;

  testing::LinuxWorldDesk parts;
  auto& dir = parts.dir;
  auto& clock = parts.clock;
  auto& defaults = parts.defaults;
  const SimulatedDeskWorld deskWorld = parts.world(system.address());
  const auto makeWorld = [&] {
    return makeLinuxFacilities(LinuxWorld{deskWorld, "", dir.path("sys").toStdString(), dir.path("run").toStdString(),
                                          system.address(), {}, std::nullopt, std::nullopt, nullptr, std::nullopt,
                                          "wayland-portal-test"},
                               clock, defaults);
  };

  // A machine with the real portal installed would start it: no session without one then.
  if (!testing::PortalStandIn::realPortalActivatable(session.address())) {
    // No portal on the session bus: the desk's keys, and no capture to stand on.
    auto made = makeWorld();
    EXPECT_EQ(dynamic_cast<PortalHotkeys*>(made.hotkeys.get()), nullptr);
    EXPECT_EQ(dynamic_cast<PortalMediaKeys*>(made.mediaKeys.get()), nullptr);
    EXPECT_EQ(made.pictureInPicture, nullptr);
    EXPECT_EQ(made.videoFilters, nullptr);
  }
  testing::PortalStandIn portal(session.address(), testing::PortalStandIn::screenCastAndShortcuts);
  if (!portal.isRunning()) GTEST_SKIP() << portal.whyNotRunning();
  auto made = makeWorld();
  EXPECT_NE(dynamic_cast<PortalHotkeys*>(made.hotkeys.get()), nullptr);
  EXPECT_NE(dynamic_cast<PortalMediaKeys*>(made.mediaKeys.get()), nullptr);
  EXPECT_NE(made.pictureInPicture, nullptr);
  EXPECT_NE(made.videoFilters, nullptr);
  // Nothing is asked of the user before a feature needs it.
  EXPECT_TRUE(portal.calls("CreateSession").empty());
  EXPECT_TRUE(portal.calls("SelectSources").empty());
}

}  // namespace
}  // namespace tarnivox

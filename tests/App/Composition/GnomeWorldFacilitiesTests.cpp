// The GNOME Wayland world's facilities, built as the application builds them on a headless Mutter
// of the test's own (its own session bus), with logind mocked on a private system bus: gamma
// dimming over Mutter's CRTC ramps, Night Shift as GNOME's Night Light, the screens' sleep from
// its PowerSaveMode with the frontmost application unknown, the user's virtual screens as
// Mutter's virtual monitors, no HiDPI backing offered for any of its displays, and
// picture-in-picture over Mutter's screen casts without the filter windows (which would see
// themselves there) or the studio, each with its reason.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "App/Composition/LinuxFacilities.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Linux/Common/BusAccess.hpp"
#include "Linux/Gnome/GnomeNightLight.hpp"
#include "Linux/Mutter/MutterGammaTables.hpp"
#include "Linux/Mutter/MutterVirtualScreens.hpp"
#include "Linux/Mutter/MutterWorkspaceEvents.hpp"
#include "Support/EventLoop.hpp"
#include "Support/HeadlessMutter.hpp"
#include "Support/LogindMock.hpp"
#include "Support/LinuxWorldDesk.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

TEST(GnomeWorldFacilities, AreMuttersGammaScreenSleepVirtualScreensAndCaptureWithoutHiDPIBackings) {
  testing::HeadlessMutter mutter;
  if (!mutter.installed()) GTEST_SKIP() << mutter.whyNotRunning();
  ASSERT_TRUE(mutter.isRunning()) << mutter.whyNotRunning();
  testing::LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  OwnBusConnection bus(QDBusConnection::SessionBus, mutter.busAddress(), QStringLiteral("GNOME world test"));

  testing::LinuxWorldDesk parts;
  auto& dir = parts.dir;
  auto& clock = parts.clock;
  auto& defaults = parts.defaults;
  std::string why;
  auto displays = MutterDisplays::open(bus.get(), {}, clock, &why);
  ASSERT_TRUE(displays) << why;
  const SimulatedDeskWorld deskWorld = parts.world(logind.address());
  auto made = makeLinuxFacilities(LinuxWorld{deskWorld, "", dir.path("sys").toStdString(),
                                             dir.path("run").toStdString(), logind.address(), {}, std::nullopt,
                                             std::move(displays), nullptr, std::nullopt,
                                             mutter.waylandDisplay().toStdString()},
                                  clock, defaults);

  EXPECT_NE(dynamic_cast<MutterGammaTables*>(made.gammaTables.get()), nullptr) << "gamma on Mutter's CRTCs";
  EXPECT_NE(dynamic_cast<GnomeNightLight*>(made.systemColor.get()), nullptr) << "Night Shift is GNOME's Night Light";
  EXPECT_NE(dynamic_cast<MutterWorkspaceEvents*>(made.workspaceEvents.get()), nullptr) << "PowerSaveMode";
  EXPECT_FALSE(made.knowsFrontmostApplication);
  const auto* screens = dynamic_cast<MutterVirtualScreens*>(made.virtualDisplays.get());
  ASSERT_NE(screens, nullptr) << "Mutter's virtual monitors";
  EXPECT_TRUE(screens->isSupported()) << "headless Mutter offers its screen casts";

  const auto listed = made.displays->displays();
  ASSERT_EQ(listed.size(), 3u);
  HiDPIModel hiDPI(*made.virtualDisplays, *made.displays, defaults, clock);
  const ResolutionGroup plain{1920, 1080, false, {}};
  for (const auto& display : listed) EXPECT_FALSE(hiDPI.offers(display, {plain})) << display.id();

  EXPECT_NE(made.pictureInPicture, nullptr) << "picture-in-picture over Mutter's screen casts";
  EXPECT_EQ(made.videoFilters, nullptr) << "a filter window would see itself";
  EXPECT_EQ(made.studioCompositor, nullptr);
  EXPECT_FALSE(made.videoFiltersUnavailable.empty());
  EXPECT_FALSE(made.screenCaptureUnavailable.empty()) << "the studio's reason";
  EXPECT_NE(made.screenCaptureUnavailable, "Нужен захват экрана, которого нет в этом сеансе");
}

}  // namespace
}  // namespace tarnivox

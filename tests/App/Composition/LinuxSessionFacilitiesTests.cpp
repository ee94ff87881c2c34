// The Linux world's session facilities, built as the application builds them on an Xorg of the
// test's own (the dummy driver) or on DRM connectors alone, with logind and the power-profiles
// daemon mocked on a private system bus. Extra brightness: what each display can do comes from the
// X server's displays, never from the simulated desk's screens, and the power-saver profile
// refuses it with its reason. The frontmost application: known on X11, not in a Wayland session.
#include <gtest/gtest.h>

#include <QDBusVariant>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "App/Composition/LinuxFacilities.hpp"
#include "Support/DRMSysfsTree.hpp"
#include "Entities/Services/Display/VirtualDisplayService.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Entities/XDR/XDRBoostBlock.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Platform/Brightness/CompositeBrightnessService.hpp"
#include "Platform/DDC/TransferExecutor.hpp"
#include "Platform/XDR/BoostService.hpp"
#include "Support/DBusMock.hpp"
#include "Support/EventLoop.hpp"
#include "Support/LogindMock.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/LinuxWorldDesk.hpp"
#include "Support/TempDir.hpp"
#include "Support/XorgDummyServer.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"
#include "System/Keyboard/DeskKeyboard.hpp"
#include "System/Power/PowerSupplyClass.hpp"
#include "System/Screens/ScreenList.hpp"
#include "System/WindowServer/WindowServer.hpp"
#include "System/Workspace/Workspace.hpp"

namespace tarnivox {
namespace {

// The simulated desk behind what the Linux world does not make real yet.
struct LinuxWorldDesk : testing::LinuxWorldDesk {

  // The Linux world's bundle over this desk: the X server `display` (through `x11`, when
  // open), the kernel's files under `sysfs`, the login manager at `systemBus`; capturing through
  // the screen copy of the Wayland compositor `wlroots` names, when it names one.
  PlatformFacilities facilities(const std::string& display, const std::filesystem::path& sysfs,
                                const QString& systemBus, std::optional<RandRDisplays> x11,
                                std::optional<std::string> wlroots = std::nullopt) {
    const SimulatedDeskWorld deskWorld = world(systemBus);
    return makeLinuxFacilities(LinuxWorld{deskWorld, display, sysfs, dir.path("run").toStdString(), systemBus, {},
                                          std::move(x11), std::nullopt, nullptr, std::nullopt,
                                          wlroots.value_or(""), wlroots.has_value()},
                               clock, defaults);
  }

  // The Linux world's facilities over the test's X server and system bus, as the application
  // makes them; nothing, with the reason, when the X server cannot be opened.
  std::optional<PlatformFacilities> facilitiesOn(const std::string& x11Display, const QString& systemBus,
                                                 std::string& why) {
    auto x11 = RandRDisplays::open(x11Display, false, &why);
    if (!x11) return std::nullopt;
    return facilities(x11Display, dir.path("sys").toStdString(), systemBus, std::move(x11));
  }
};

// The displays' ids, their brightness set up as the display change's chain does.
std::vector<DisplayID> reconfigured(PlatformFacilities& made) {
  std::vector<DisplayID> ids;
  for (const auto& display : made.displays->displays()) ids.push_back(display.id());
  made.brightness->reconfigure(ids);
  return ids;
}

void setPowerProfile(testing::DBusMock& daemon, const QString& profile) {
  const auto reply = daemon.call("/net/hadess/PowerProfiles", "org.freedesktop.DBus.Properties", "Set",
                                 {QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("ActiveProfile"),
                                  QVariant::fromValue(QDBusVariant(profile))});
  ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
}

TEST(LinuxExtraBrightness, ComesFromTheXServersDisplaysAndIsRefusedInPowerSaver) {
  testing::XorgDummyServer xorg;
  if (!xorg.isRunning()) GTEST_SKIP() << xorg.whyNotRunning();
  testing::LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  testing::DBusMock profiles(logind.address(), "power_profiles_daemon", "net.hadess.PowerProfiles");
  if (!profiles.isRunning()) GTEST_SKIP() << profiles.whyNotRunning();
  ASSERT_TRUE(xorg.enableOutput("DUMMY1", 1024, 768, 1024, 0));
  ASSERT_TRUE(xorg.xrandr({}));  // a probe, so that the server's current state holds the output

  // The built-in desk has a panel with extended range: the Linux world must not take it.
  LinuxWorldDesk world;
  std::string why;
  auto facilities = world.facilitiesOn(xorg.display(), logind.address(), why);
  ASSERT_TRUE(facilities) << why;
  auto& made = *facilities;
  const auto ids = reconfigured(made);
  ASSERT_EQ(ids.size(), 2u);  // DUMMY0 and DUMMY1
  // Dimmed through their gamma ramps, so that a lift has room below the ramps' top.
  for (const auto id : ids) made.brightness->setBrightness(Brightness(0.5f), id);
  XDRBoostModel model(*made.boost, *made.displays, world.defaults);
  model.refresh();

  // Exactly the X server's displays; none has extended range, so each is boosted, being dimmed
  // through its gamma ramps, by a lift of those ramps.
  ASSERT_EQ(model.headrooms().size(), ids.size());
  for (const auto id : ids) {
    ASSERT_TRUE(model.headrooms().contains(id)) << id;
    EXPECT_TRUE(model.headrooms().at(id).isLift) << id;
    EXPECT_TRUE(model.isCapable(id)) << id;
    EXPECT_FALSE(model.isBuiltIn(id)) << id;
  }
  bool deskHasExtendedRange = false;
  // The desk's own screens (the window server now stands on the X server's).
  for (const auto& screen : ScreenList(world.desk).screens()) {
    deskHasExtendedRange = deskHasExtendedRange || screen.maximumPotentialExtendedDynamicRangeColorComponentValue > 1;
    if (screen.displayID) {
      EXPECT_FALSE(model.headrooms().contains(*screen.displayID)) << *screen.displayID;
    }
  }
  EXPECT_TRUE(deskHasExtendedRange);  // else the desk's screens would prove nothing

  // The session as logind reports it: active and unlocked.
  ASSERT_TRUE(testing::pumpUntil([&] {
    const auto conditions = made.boost->conditions();
    return !conditions.isLocked && !conditions.isAsleep && !conditions.isLowPowerMode;
  }));
  // The power-saver profile refuses extra brightness with its reason; the balanced one allows it.
  const auto dummy = ids.back();
  ASSERT_NO_FATAL_FAILURE(setPowerProfile(profiles, "power-saver"));
  ASSERT_TRUE(testing::pumpUntil([&] { return made.boost->conditions().isLowPowerMode; }));
  model.setEnabled(true, dummy);
  EXPECT_FALSE(model.isEnabled(dummy));
  ASSERT_TRUE(model.blocks().contains(dummy));
  EXPECT_EQ(model.blocks().at(dummy), XDRBoostBlock::lowPower);
  EXPECT_EQ(userMessage(model.blocks().at(dummy)), "Экстра-яркость недоступна в режиме энергосбережения");

  ASSERT_NO_FATAL_FAILURE(setPowerProfile(profiles, "balanced"));
  ASSERT_TRUE(testing::pumpUntil([&] { return !made.boost->conditions().isLowPowerMode; }));
  model.setEnabled(true, dummy);
  EXPECT_TRUE(model.isEnabled(dummy));
  EXPECT_FALSE(model.blocks().contains(dummy));
  model.setEnabled(false, dummy);
  for (const auto id : ids) made.brightness->setBrightness(Brightness(1.0f), id);
}

// What xrandr reads back from an output's gamma ramps: "Gamma: 1.0:1.0:1.0" and "Brightness: 1.0".
struct RampReading {
  QString gamma;
  double brightness = -1;
  friend bool operator==(const RampReading&, const RampReading&) = default;
  friend void PrintTo(const RampReading& reading, std::ostream* out) {
    *out << "Gamma " << reading.gamma.toStdString() << ", Brightness " << reading.brightness;
  }
};
RampReading readRamps(const testing::XorgDummyServer& xorg, const QString& output) {
  RampReading reading;
  bool inside = false;
  for (const auto& line : xorg.xrandr({"--verbose"}).value_or(QString()).split('\n')) {
    if (!line.startsWith(' ') && !line.startsWith('\t')) {
      inside = line.startsWith(output + " connected");
      continue;
    }
    const auto text = line.trimmed();
    if (inside && text.startsWith("Gamma:")) reading.gamma = text.mid(6).trimmed();
    if (inside && text.startsWith("Brightness:")) reading.brightness = text.mid(11).trimmed().toDouble();
  }
  return reading;
}

// On an X server extra brightness can only lift ramps that gamma has dimmed: an output at full
// brightness is not offered it (no chip, no level shown, the ramps untouched); once dimmed it is,
// and the lift reaches the ramps; brightened back to the top, it ends and the ramps return.
TEST(LinuxExtraBrightness, LiftsOnlyAnOutputThatGammaHasDimmed) {
  testing::XorgDummyServer xorg;
  if (!xorg.isRunning()) GTEST_SKIP() << xorg.whyNotRunning();
  testing::LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  ASSERT_TRUE(xorg.enableOutput("DUMMY1", 1024, 768, 1024, 0));
  ASSERT_TRUE(xorg.xrandr({}));
  LinuxWorldDesk world;
  std::string why;
  auto facilities = world.facilitiesOn(xorg.display(), logind.address(), why);
  ASSERT_TRUE(facilities) << why;
  auto& made = *facilities;
  const auto ids = reconfigured(made);
  ASSERT_EQ(ids.size(), 2u);
  const auto dummy = ids.back();
  ASSERT_EQ(made.displays->displays().back().systemName(), "DUMMY1");
  XDRBoostModel model(*made.boost, *made.displays, world.defaults);
  ASSERT_TRUE(testing::pumpUntil([&] {
    const auto conditions = made.boost->conditions();
    return !conditions.isLocked && !conditions.isAsleep && !conditions.isLowPowerMode;
  }));
  const RampReading untouched{"1.0:1.0:1.0", 1.0};
  ASSERT_EQ(readRamps(xorg, "DUMMY1"), untouched);

  // At full brightness: nothing to offer, nothing switched on, nothing written.
  model.refresh();
  EXPECT_FALSE(model.isCapable(dummy));
  model.setEnabled(true, dummy);
  EXPECT_FALSE(model.isEnabled(dummy));
  EXPECT_FALSE(model.blocks().contains(dummy));
  EXPECT_EQ(readRamps(xorg, "DUMMY1"), untouched);

  // Dimmed: offered as a lift, and the lift reaches the ramps below their dimmed top.
  made.brightness->setBrightness(Brightness(0.5f), dummy);
  model.refresh();
  const auto dimmed = readRamps(xorg, "DUMMY1");
  ASSERT_LT(dimmed.brightness, 0.9);
  EXPECT_TRUE(model.isCapable(dummy));
  EXPECT_TRUE(model.isLift(dummy));
  model.setEnabled(true, dummy);
  EXPECT_TRUE(model.isEnabled(dummy));
  const auto lifted = readRamps(xorg, "DUMMY1");
  EXPECT_NE(lifted.gamma, dimmed.gamma);
  EXPECT_NEAR(lifted.brightness, dimmed.brightness, 0.02);

  // Back at the top: the lift ends without a reason to show, the ramps are the system's again.
  made.brightness->setBrightness(Brightness(1.0f), dummy);
  model.refresh();
  EXPECT_FALSE(model.isCapable(dummy));
  EXPECT_FALSE(model.isEnabled(dummy));
  EXPECT_FALSE(model.blocks().contains(dummy));
  EXPECT_EQ(readRamps(xorg, "DUMMY1"), untouched);
}

TEST(LinuxFrontmostApplication, IsKnownOnAnXSessionButNotInAWaylandSession) {
  testing::XorgDummyServer xorg;
  if (!xorg.isRunning()) GTEST_SKIP() << xorg.whyNotRunning();
  testing::LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  struct Case {
    const char* name;
    bool x11;
    std::optional<std::string> wayland;
    bool knows;
  };
  const std::vector<Case> cases{{"an X session", true, std::nullopt, true},
                                {"XWayland", true, "wayland-0", false},
                                {"connectors alone in a Wayland session", false, "wayland-0", false},
                                {"connectors alone, no Wayland", false, std::nullopt, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ScopedEnvironment wayland("WAYLAND_DISPLAY", c.wayland);
    LinuxWorldDesk world;
    testing::DRMSysfsTree tree(world.dir.path("sys").toStdString());
    tree.add({.name = "card0-eDP-1", .modes = "1920x1080\n", .adapter = 3});
    std::optional<RandRDisplays> x11;
    if (c.x11) {
      x11 = RandRDisplays::open(xorg.display(), c.wayland.has_value());
      ASSERT_TRUE(x11);
    }
    const auto made = world.facilities(xorg.display(), tree.root(), logind.address(), std::move(x11));
    EXPECT_EQ(made.knowsFrontmostApplication, c.knows);
  }
}

// What the Linux world lacks it says, in the user's words, for the pages that would show it: no
// screen capture for the studio, the filters and picture-in-picture, no virtual displays.
TEST(LinuxMissingFacilities, SayWhyInTheUsersWords) {
  testing::XorgDummyServer xorg;
  if (!xorg.isRunning()) GTEST_SKIP() << xorg.whyNotRunning();
  testing::LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  LinuxWorldDesk world;
  testing::DRMSysfsTree tree(world.dir.path("sys").toStdString());
  auto x11 = RandRDisplays::open(xorg.display(), false);
  ASSERT_TRUE(x11);
  const std::string noVirtual = "Нужен виртуальный экран от графической системы, а в этом сеансе его не создать";
  {
    // The X server captures its screen: the filter windows and picture-in-picture stand on it; the
    // studio's tiles would be virtual displays.
    const auto made = world.facilities(xorg.display(), tree.root(), logind.address(), std::move(x11));
    EXPECT_EQ(made.studioCompositor, nullptr);
    EXPECT_NE(made.videoFilters, nullptr);
    EXPECT_NE(made.pictureInPicture, nullptr);
    EXPECT_EQ(made.screenCaptureUnavailable, noVirtual);
    EXPECT_FALSE(made.virtualDisplays->isSupported());
    EXPECT_EQ(made.virtualDisplays->unavailableReason(), noVirtual);
  }
  {
    // A wlroots compositor's screen copy takes every window: picture-in-picture stands on it, the
    // video filters, which must not see their own windows, say why they are missing.
    const auto made = world.facilities("", tree.root(), logind.address(), std::nullopt, "wayland-7");
    EXPECT_EQ(made.studioCompositor, nullptr);
    EXPECT_EQ(made.videoFilters, nullptr);
    EXPECT_NE(made.pictureInPicture, nullptr);
    EXPECT_EQ(made.screenCaptureUnavailable, noVirtual);
    EXPECT_EQ(made.videoFiltersUnavailable,
              "Захват экрана в этом сеансе снимает и окна Tarnivox, а фильтрам нужен экран без них");
  }
  // Without an X server or a screen copy there is no screen capture.
  const auto made = world.facilities("", tree.root(), logind.address(), std::nullopt);
  EXPECT_EQ(made.studioCompositor, nullptr);
  EXPECT_EQ(made.videoFilters, nullptr);
  EXPECT_EQ(made.pictureInPicture, nullptr);
  EXPECT_EQ(made.screenCaptureUnavailable, "Нужен захват экрана, которого нет в этом сеансе");
  EXPECT_EQ(made.videoFiltersUnavailable, "");
}

}  // namespace
}  // namespace tarnivox

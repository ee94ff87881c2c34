// Extra brightness in the Linux world, built as the application builds it on an Xorg of the test's
// own (the dummy driver), with logind and the power-profiles daemon mocked on a private system bus:
// what each display can do comes from the X server's displays, never from the simulated desk's
// screens, and the power-saver profile refuses it with its reason.
#include <gtest/gtest.h>

#include <QDBusVariant>

#include <vector>

#include "App/Composition/LinuxFacilities.hpp"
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
#include "Support/TempDir.hpp"
#include "Support/XorgDummyServer.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"
#include "System/Power/PowerSupplyClass.hpp"
#include "System/WindowServer/WindowServer.hpp"
#include "System/Workspace/Workspace.hpp"

namespace tarnivox {
namespace {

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

  testing::TempDir dir;
  // The built-in desk has a panel with extended range: the Linux world must not take it.
  DeskState desk(DeskFile::builtIn(dir.path("desk").toStdString()));
  WindowServer windows(desk);
  Workspace workspace(desk);
  PowerSupplyClass power(dir.path("power").toStdString());
  InPlaceTransferExecutor transfers;
  VirtualClock clock;
  MemorySettingsStore defaults;
  std::string why;
  auto x11 = RandRDisplays::open(xorg.display(), false, &why);
  ASSERT_TRUE(x11) << why;
  const SimulatedDeskWorld deskWorld{desk, windows, workspace, power, transfers, logind.address()};
  auto made = makeLinuxFacilities(LinuxWorld{deskWorld, xorg.display(), dir.path("sys").toStdString(),
                                             dir.path("run").toStdString(), logind.address(), false, std::move(x11)},
                                  clock, defaults);
  const auto displays = made.displays->displays();
  ASSERT_EQ(displays.size(), 2u);  // DUMMY0 and DUMMY1
  std::vector<DisplayID> ids;
  for (const auto& display : displays) ids.push_back(display.id());
  made.brightness->reconfigure(ids);  // as the display change's chain does
  XDRBoostModel model(*made.boost, *made.displays, defaults);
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
  for (const auto& screen : windows.screens()) {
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
}

}  // namespace
}  // namespace tarnivox

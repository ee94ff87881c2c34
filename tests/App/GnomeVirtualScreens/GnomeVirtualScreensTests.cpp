// The virtual-screens model, as the pages use it, over GNOME's virtual screens on a headless
// Mutter with a PipeWire daemon and WirePlumber of the test's own: a screen added is a monitor
// of Mutter's (read back with gdbus), its rate is the monitor's, removing it removes the monitor,
// and a later run brings the stored screens back. A failure after the answer reaches the model's
// error line.

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Features/VirtualScreens/VirtualScreensModel.hpp"
#include "Linux/Common/BusAccess.hpp"
#include "Linux/Mutter/MutterVirtualScreens.hpp"
#include "Support/EventLoop.hpp"
#include "Support/HeadlessMutter.hpp"
#include "Support/PrivateBus.hpp"
#include "Support/PrivatePipeWire.hpp"

namespace tarnivox::testing {
namespace {

class GnomeVirtualScreensTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    mutter_ = new HeadlessMutter(HeadlessMutterOptions{{{1920, 1080}}, false});
    if (mutter_->isRunning()) pipeWire_ = new PrivatePipeWire(mutter_->runtimeDir(), mutter_->busAddress());
  }
  static void TearDownTestSuite() {
    delete pipeWire_;
    delete mutter_;
  }
  void SetUp() override {
    if (!mutter_->installed()) GTEST_SKIP() << mutter_->whyNotRunning();
    ASSERT_TRUE(mutter_->isRunning()) << mutter_->whyNotRunning();
    if (!pipeWire_->installed()) GTEST_SKIP() << pipeWire_->whyNotRunning();
    ASSERT_TRUE(pipeWire_->isRunning()) << pipeWire_->whyNotRunning();
    bus_ = std::make_unique<OwnBusConnection>(QDBusConnection::SessionBus, mutter_->busAddress(),
                                              QStringLiteral("virtual screens model test"));
  }
  std::unique_ptr<MutterVirtualScreens> service() const {
    return std::make_unique<MutterVirtualScreens>(
        bus_->get(), PipeWireRemote::socketAt(pipeWire_->socketPath().toStdString()), true);
  }

  // The current modes of Mutter's monitors beyond its own, once they are `wanted` (or at the limit).
  static std::vector<std::string> awaitModes(std::vector<std::string> wanted) {
    std::sort(wanted.begin(), wanted.end());
    const auto read = [] {
      std::vector<std::string> modes;
      if (const auto state = mutter_->readBack())
        for (const auto& monitor : state->monitors)
          if (monitor.connector != "Meta-0") modes.push_back(monitor.currentModeId.toStdString());
      std::sort(modes.begin(), modes.end());
      return modes;
    };
    auto modes = read();
    for (const QDeadlineTimer deadline(60000); modes != wanted && !deadline.hasExpired(); modes = read()) pumpFor(100);
    return modes;
  }

  static inline HeadlessMutter* mutter_ = nullptr;
  static inline PrivatePipeWire* pipeWire_ = nullptr;
  std::unique_ptr<OwnBusConnection> bus_;
  MemorySettingsStore defaults_;
};

TEST_F(GnomeVirtualScreensTest, AddedScreensAreMuttersMonitorsAtTheirRateAndComeBackInALaterRun) {
  {
    auto screens = service();
    VirtualScreensModel model(*screens, defaults_);
    EXPECT_TRUE(model.isSupported());
    model.add(1280, 720, false);
    model.add(1024, 768, false);
    ASSERT_EQ(model.displays().size(), 2u);
    EXPECT_EQ(model.lastError(), std::nullopt);
    EXPECT_EQ(awaitModes({"1280x720@60.000", "1024x768@60.000"}),
              (std::vector<std::string>{"1024x768@60.000", "1280x720@60.000"}));

    model.setRefreshRate(30, model.screens().back().id());
    EXPECT_EQ(model.lastError(), std::nullopt);
    EXPECT_EQ(awaitModes({"1280x720@60.000", "1024x768@30.000"}),
              (std::vector<std::string>{"1024x768@30.000", "1280x720@60.000"}));

    model.remove(model.screens().front().id());
    EXPECT_EQ(awaitModes({"1024x768@30.000"}), std::vector<std::string>{"1024x768@30.000"});
  }
  // The run's end took its monitors; the next run makes the stored one again, at its rate.
  EXPECT_EQ(awaitModes({}), std::vector<std::string>{});
  auto screens = service();
  VirtualScreensModel next(*screens, defaults_);
  ASSERT_EQ(next.screens().size(), 1u);
  next.recreateAll();
  EXPECT_EQ(next.displays().size(), 1u);
  EXPECT_EQ(awaitModes({"1024x768@30.000"}), std::vector<std::string>{"1024x768@30.000"});
  next.remove(next.screens().front().id());
  EXPECT_EQ(awaitModes({}), std::vector<std::string>{});
}

TEST_F(GnomeVirtualScreensTest, AFailureAfterTheAnswerShowsOnTheErrorLineAndLosesNoScreen) {
  PrivateBus withoutMutter;
  OwnBusConnection elsewhere(QDBusConnection::SessionBus, withoutMutter.address(), QStringLiteral("no mutter"));
  MutterVirtualScreens screens(elsewhere.get(), PipeWireRemote::socketAt(pipeWire_->socketPath().toStdString()), true);
  VirtualScreensModel model(screens, defaults_);
  model.add(1280, 720, false);
  EXPECT_EQ(model.lastError(), std::nullopt) << "the display id came at once";
  ASSERT_TRUE(pumpUntil([&] { return model.lastError().has_value(); }, 30000));
  EXPECT_EQ(model.lastError(), QStringLiteral("Не удалось создать виртуальный экран"));
  EXPECT_TRUE(model.displays().empty());
  EXPECT_EQ(model.screens().size(), 1u);
}

}  // namespace
}  // namespace tarnivox::testing

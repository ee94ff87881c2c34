// Gamma and the screens' sleep against the real Mutter, headless: its virtual monitors have no
// CRTC that takes ramps, and Mutter refuses ramps for a CRTC it lacks ("Invalid crtc id"); its
// PowerSaveMode, set as GNOME's power settings set it, is the screens' sleep. One Mutter for the
// suite.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

#include "Entities/Common/LogStore.hpp"
#include "Linux/Mutter/MutterGammaTables.hpp"
#include "Linux/Mutter/MutterScreenSleep.hpp"
#include "Support/EventLoop.hpp"
#include "Support/HeadlessMutter.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox::testing {
namespace {

class OnHeadlessMutter : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { mutter_ = new HeadlessMutter(HeadlessMutterOptions{{{1920, 1080}, {1280, 1024}}}); }
  static void TearDownTestSuite() {
    delete mutter_;
    mutter_ = nullptr;
  }
  void SetUp() override {
    if (!mutter_->installed()) GTEST_SKIP() << mutter_->whyNotRunning();
    ASSERT_TRUE(mutter_->isRunning()) << mutter_->whyNotRunning();
    name_ = QUuid::createUuid().toString();
    connection_ = QDBusConnection::connectToBus(mutter_->busAddress(), name_);
    ASSERT_TRUE(connection_.isConnected());
  }
  void TearDown() override { QDBusConnection::disconnectFromBus(name_); }

  static bool setPowerSaveMode(int mode) {
    return mutter_
        ->gdbus({"call", "--session", "--dest", "org.gnome.Mutter.DisplayConfig", "--object-path",
                 "/org/gnome/Mutter/DisplayConfig", "--method", "org.freedesktop.DBus.Properties.Set",
                 "org.gnome.Mutter.DisplayConfig", "PowerSaveMode", QStringLiteral("<%1>").arg(mode)})
        .ok;
  }

  static HeadlessMutter* mutter_;
  QString name_;
  QDBusConnection connection_{QString()};
  ScopedLogCapture log_;
};

HeadlessMutter* OnHeadlessMutter::mutter_ = nullptr;

// The virtual monitors take no tables (their software dimming is an overlay); ramps sent to a CRTC
// Mutter lacks come back refused with its reason, said once, and nothing is left saved.
TEST_F(OnHeadlessMutter, TheVirtualMonitorsTakeNoTablesAndRampsForACrtcMutterLacksAreRefused) {
  TempDir runtime;
  auto tables = MutterGammaTables::make(connection_, mutter_->waylandDisplay().toStdString(),
                                        runtime.path("run").toStdString(), [](DisplayID display) {
                                          return display == 1 ? std::optional<std::string>("Meta-0") : std::nullopt;
                                        });
  ASSERT_TRUE(pumpUntil([&] { return tables->isReady(); }, 30'000));
  EXPECT_FALSE(tables->acceptsTables(1));
  EXPECT_EQ(tables->setTables(1, ChannelTables::linear(256)), CrtcGammaTables::noCrtc);
  EXPECT_FALSE(std::filesystem::exists(tables->savedFile()));

  MutterCrtcGamma crtcs(connection_, "refusal");
  bool read = false;
  auto reading = [&]() -> QCoro::Task<> {
    co_await crtcs.refresh();
    read = true;
  };
  auto task = reading();
  ASSERT_TRUE(pumpUntil([&] { return read; }, 30'000));
  EXPECT_TRUE(crtcs.outputs().empty());
  std::vector<std::uint32_t> refused;
  crtcs.onRefused = [&](std::uint32_t crtc) { refused.push_back(crtc); };
  const GammaRamps ramps{{0, 65535}, {0, 65535}, {0, 65535}};
  EXPECT_EQ(crtcs.setGamma(0, ramps), 0);
  EXPECT_EQ(crtcs.setGamma(0, ramps), 0);
  ASSERT_TRUE(pumpUntil([&] { return refused.size() == 2; }, 30'000));
  EXPECT_EQ(refused, (std::vector<std::uint32_t>{0, 0}));
  const auto messages = log_.messages("Gamma");
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Mutter refused the gamma ramps of CRTC 0: Invalid crtc id"),
            1)
      << ::testing::PrintToString(messages);
  EXPECT_FALSE(crtcs.gamma(0));
}

// PowerSaveMode set on Mutter (3: off, then 0: on) is the screens going to sleep and waking, each
// posted once.
TEST_F(OnHeadlessMutter, PowerSaveModeIsTheScreensSleep) {
  MutterScreenSleep screens(connection_);
  std::vector<bool> seen;
  screens.addObserver(WorkspaceNotices::Notice::screensDidSleep, [&](const auto&) { seen.push_back(true); });
  screens.addObserver(WorkspaceNotices::Notice::screensDidWake, [&](const auto&) { seen.push_back(false); });
  ASSERT_TRUE(pumpUntil([&] { return screens.screensAsleep().has_value(); }, 30'000));
  EXPECT_EQ(screens.screensAsleep(), false);

  ASSERT_TRUE(setPowerSaveMode(3));
  EXPECT_TRUE(pumpUntil([&] { return screens.screensAsleep() == true; }, 30'000));
  ASSERT_TRUE(setPowerSaveMode(0));
  EXPECT_TRUE(pumpUntil([&] { return screens.screensAsleep() == false; }, 30'000));
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace tarnivox::testing

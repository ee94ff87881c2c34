// The screens' sleep of a GNOME session from Mutter's PowerSaveMode: against a display
// configuration of the test's own (python3-dbusmock, the property changed as Mutter changes it),
// through the rules' workspace events.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusVariant>
#include <QUuid>

#include <vector>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Linux/Mutter/MutterWorkspaceEvents.hpp"
#include "Support/DBusMock.hpp"
#include "Support/EventLoop.hpp"
#include "Support/PrivateBus.hpp"

namespace tarnivox::testing {
namespace {

const QString displayConfig = "org.gnome.Mutter.DisplayConfig";
const QString displayConfigPath = "/org/gnome/Mutter/DisplayConfig";

// What a PowerSaveMode value means for the screens.
TEST(MutterScreenSleepModes, OnlyStandbySuspendAndOffAreSleep) {
  struct Case {
    int mode;
    std::optional<bool> asleep;
  };
  const std::vector<Case> cases{{0, false}, {1, true}, {2, true}, {3, true}, {-1, std::nullopt}, {4, std::nullopt}};
  for (const auto& [mode, asleep] : cases) EXPECT_EQ(MutterScreenSleep::asleepIn(mode), asleep) << mode;
}

class MutterScreenSleepTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_ = new PrivateBus;
    mock_ = new DBusMock(bus_->address(), displayConfig, DBusMock::Plain{displayConfigPath, displayConfig});
  }
  static void TearDownTestSuite() {
    delete mock_;
    delete bus_;
  }
  void SetUp() override {
    if (!mock_->isRunning()) GTEST_SKIP() << mock_->whyNotRunning();
    name_ = QUuid::createUuid().toString();
    connection_ = QDBusConnection::connectToBus(bus_->address(), name_);
    ASSERT_TRUE(connection_.isConnected());
  }
  void TearDown() override {
    events_.reset();
    QDBusConnection::disconnectFromBus(name_);
  }

  // Sets the property as Mutter does: PropertiesChanged follows.
  static void setMode(int mode) {
    mock_->mock(displayConfigPath, "UpdateProperties", {displayConfig, QVariantMap{{"PowerSaveMode", mode}}});
  }
  static void addMode(int mode) {
    mock_->mock(displayConfigPath, "AddProperty", {displayConfig, "PowerSaveMode", QVariant::fromValue(QDBusVariant(mode))});
  }

  static PrivateBus* bus_;
  static DBusMock* mock_;
  QString name_;
  QDBusConnection connection_{QString()};
  VirtualClock clock_;
  std::unique_ptr<MutterWorkspaceEvents> events_;
};

PrivateBus* MutterScreenSleepTest::bus_ = nullptr;
DBusMock* MutterScreenSleepTest::mock_ = nullptr;

// The state read at start is the one changes are measured from; each change after it is one
// event, in order, and a repeated or unknown mode is none.
TEST_F(MutterScreenSleepTest, EachChangeOfPowerSaveModeIsOneEventAfterTheFirstReading) {
  addMode(0);
  setMode(0);
  events_ = std::make_unique<MutterWorkspaceEvents>(clock_, connection_);
  EXPECT_FALSE(MutterWorkspaceEvents::isSupported());
  auto stream = events_->events();
  std::vector<bool> seen;
  auto& screens = events_->screens();
  screens.addObserver(WorkspaceNotices::Notice::screensDidSleep, [&](const auto&) { seen.push_back(true); });
  screens.addObserver(WorkspaceNotices::Notice::screensDidWake, [&](const auto&) { seen.push_back(false); });
  ASSERT_TRUE(pumpUntil([&] { return screens.screensAsleep().has_value(); }));
  EXPECT_EQ(screens.screensAsleep(), false);
  EXPECT_TRUE(seen.empty());

  for (const int mode : {3, 3, -1, 1, 0, 2}) setMode(mode);
  ASSERT_TRUE(pumpUntil([&] { return seen.size() >= 3; }));
  pumpFor(100);
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(screens.screensAsleep(), true);

  // The rules' stream heard the same, in order.
  std::vector<AutomationEvent> heard;
  while (stream.hasPending()) {
    auto awaiter = stream.next();
    heard.push_back(awaiter.await_resume());
  }
  EXPECT_EQ(heard, (std::vector<AutomationEvent>{AutomationEvent::screens(true), AutomationEvent::screens(false),
                                                 AutomationEvent::screens(true)}));
}

}  // namespace
}  // namespace tarnivox::testing

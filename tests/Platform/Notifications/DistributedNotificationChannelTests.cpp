#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>

#include "Platform/Notifications/DistributedNotificationChannel.hpp"
#include "Support/EventLoop.hpp"
#include "Support/SessionBus.hpp"

namespace tarnivox {
namespace {

[[maybe_unused]] const auto* bus = ::testing::AddGlobalTestEnvironment(new testing::SessionBus);

// Another program on the bus, listening to every notification.
class Listener : public QObject {
  Q_OBJECT

 public:
  Listener() : connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "listener")) {
    connection_.connect(QString(), QString(), "io.tarnivox.Tarnivox.DistributedNotification", "Notification", this,
                        SLOT(heard(QDBusMessage)));
  }
  ~Listener() override { QDBusConnection::disconnectFromBus("listener"); }
  std::vector<QDBusMessage> messages;

 public slots:
  void heard(const QDBusMessage& message) { messages.push_back(message); }

 private:
  QDBusConnection connection_;
};

class DistributedNotificationChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::SessionBus::address().isEmpty() || !testing::hasProgram("dbus-send"))
      GTEST_SKIP() << "needs dbus-daemon and dbus-send (scripts/setup.sh)";
  }

  // What another program of the user sends; `object` is a dbus-send argument ("string:…").
  static void send(const QString& name, const QString& object = {}) {
    QStringList arguments{"--session", "--type=signal", "/", "io.tarnivox.Tarnivox.DistributedNotification.Notification",
                          "string:" + name};
    if (!object.isEmpty()) arguments << object;
    ASSERT_EQ(testing::runProcess("dbus-send", arguments).exitCode, 0);
  }

  // Lets the bus deliver, then what the handler got.
  std::vector<std::string> delivered() {
    testing::pumpFor(150);
    return received;
  }

  std::function<void(std::string)> recorder() {
    return [this](std::string text) { received.push_back(std::move(text)); };
  }

  DistributedNotificationChannel channel;
  std::vector<std::string> received;
};

TEST_F(DistributedNotificationChannelTest, AStringObjectOfTheObservedNameReachesTheHandler) {
  channel.observe("io.tarnivox.Tarnivox.command", recorder());
  send("io.tarnivox.Tarnivox.command", "string:tarnivox://open/desk");
  ASSERT_TRUE(testing::pumpUntil([&] { return !received.empty(); }));
  EXPECT_EQ(delivered(), std::vector<std::string>{"tarnivox://open/desk"});
}

TEST_F(DistributedNotificationChannelTest, OtherNamesMissingOrNonStringObjectsAreIgnored) {
  channel.observe("io.tarnivox.Tarnivox.command", recorder());
  send("io.tarnivox.Tarnivox.other", "string:tarnivox://open/desk");
  send("io.tarnivox.Tarnivox.command");
  send("io.tarnivox.Tarnivox.command", "int32:5");
  EXPECT_TRUE(delivered().empty());
}

TEST_F(DistributedNotificationChannelTest, ObservingASecondNameReplacesTheFirstAndStoppingEndsIt) {
  channel.observe("first", recorder());
  channel.observe("second", recorder());
  send("first", "string:a");
  EXPECT_TRUE(delivered().empty());
  send("second", "string:b");
  EXPECT_EQ(delivered(), std::vector<std::string>{"b"});
  channel.stopObserving();
  send("second", "string:c");
  EXPECT_EQ(delivered(), std::vector<std::string>{"b"});
}

TEST_F(DistributedNotificationChannelTest, APostReachesOtherProgramsWithItsUserInfoAndNoObject) {
  Listener listener;
  testing::pumpFor(50);
  channel.post("io.tarnivox.Tarnivox.brightnessChanged",
               {{"display", PropertyValue("Main")}, {"key", PropertyValue("k1")}, {"value", PropertyValue(50)}});
  ASSERT_TRUE(testing::pumpUntil([&] { return !listener.messages.empty(); }, 3'000));
  const auto arguments = listener.messages.front().arguments();
  ASSERT_EQ(arguments.size(), 3);
  EXPECT_EQ(arguments[0].toString(), "io.tarnivox.Tarnivox.brightnessChanged");
  EXPECT_EQ(arguments[1].toString(), "");
  const auto info = qdbus_cast<QVariantMap>(arguments[2]);
  EXPECT_EQ(info.value("display").toString(), "Main");
  EXPECT_EQ(info.value("key").toString(), "k1");
  EXPECT_EQ(info.value("value").toLongLong(), 50);
}

}  // namespace
}  // namespace tarnivox

#include "DistributedNotificationChannelTests.moc"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>

#include "Entities/Common/LogStore.hpp"
#include "Platform/Notifications/DistributedNotificationChannel.hpp"
#include "Support/BusClient.hpp"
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
    if (testing::SessionBus::address().isEmpty()) GTEST_SKIP() << "needs dbus-daemon (scripts/setup.sh)";
    ASSERT_TRUE(sender.isConnected());
  }

  // What another program of the user sends; it stays on the bus, so its user can be checked.
  void send(const QString& name, const QVariant& object = {}) {
    QVariantList arguments{name};
    if (object.isValid()) arguments << object;
    sender.sendNotification(arguments);
  }

  // Lets the bus deliver, then what the handler got.
  std::vector<std::string> delivered() {
    testing::pumpFor(150);
    return received;
  }

  std::function<void(std::string)> recorder() {
    return [this](std::string text) { received.push_back(std::move(text)); };
  }

  testing::BusClient sender{"sender"};
  DistributedNotificationChannel channel;
  std::vector<std::string> received;
};

TEST_F(DistributedNotificationChannelTest, AStringObjectOfTheObservedNameReachesTheHandler) {
  channel.observe("io.tarnivox.Tarnivox.command", recorder());
  send("io.tarnivox.Tarnivox.command", QString("tarnivox://open/desk"));
  ASSERT_TRUE(testing::pumpUntil([&] { return !received.empty(); }));
  EXPECT_EQ(delivered(), std::vector<std::string>{"tarnivox://open/desk"});
}

TEST_F(DistributedNotificationChannelTest, OtherNamesMissingOrNonStringObjectsAreIgnored) {
  channel.observe("io.tarnivox.Tarnivox.command", recorder());
  send("io.tarnivox.Tarnivox.other", QString("tarnivox://open/desk"));
  send("io.tarnivox.Tarnivox.command");
  send("io.tarnivox.Tarnivox.command", 5);
  EXPECT_TRUE(delivered().empty());
}

TEST_F(DistributedNotificationChannelTest, ObservingASecondNameReplacesTheFirstAndStoppingEndsIt) {
  channel.observe("first", recorder());
  channel.observe("second", recorder());
  send("first", QString("a"));
  EXPECT_TRUE(delivered().empty());
  send("second", QString("b"));
  EXPECT_EQ(delivered(), std::vector<std::string>{"b"});
  channel.stopObserving();
  send("second", QString("c"));
  EXPECT_EQ(delivered(), std::vector<std::string>{"b"});
}

// A sender that has left the bus before its notification is handled can no longer be checked:
// its user is not confirmed, so it is refused (a bus may admit other users' programs), with one
// log line. The one that stays is taken.
TEST_F(DistributedNotificationChannelTest, ASenderWhoseUserCannotBeConfirmedIsRefused) {
  ScopedLogCapture log;
  channel.observe("io.tarnivox.Tarnivox.command", recorder());
  testing::BusClient leaving("leaving");
  ASSERT_TRUE(leaving.isConnected());
  leaving.sendNotification({"io.tarnivox.Tarnivox.command", "tarnivox://preset/Чужой"});
  // Gone from the bus before the event loop hands the channel the notification.
  ASSERT_TRUE(leaving.leave());
  const auto refused = [&] { return log.messages("Notifications").size(); };
  ASSERT_TRUE(testing::pumpUntil([&] { return refused() > 0 || !received.empty(); }));
  EXPECT_TRUE(received.empty());
  ASSERT_EQ(refused(), 1u);
  EXPECT_EQ(log.messages("Notifications")[0].rfind("Refused a notification whose sender's user cannot be confirmed: ", 0),
            0u)
      << log.messages("Notifications")[0];

  // The sender that is still there is confirmed, and only its notification arrives.
  send("io.tarnivox.Tarnivox.command", QString("tarnivox://open/desk"));
  ASSERT_TRUE(testing::pumpUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received, std::vector<std::string>{"tarnivox://open/desk"});
  EXPECT_EQ(refused(), 1u);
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

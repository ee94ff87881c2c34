/*
 * Checks how posted notices travel over D-Bus and what comes back to the caller. Most cases run on
 * a private bus: a notice is posted, the event loop is pumped until a condition holds, and the
 * mock daemon's recorded calls are turned into plain structs for comparison. Each post takes a
 * callback that receives the daemon's id, or nullopt when the notice was dropped. The failure
 * cases read the captured log as well, since a dropped notice must leave a reason there.
 */
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusVariant>

#include "Entities/Common/LogStore.hpp"
#include "Linux/Notifications/DesktopNotifications.hpp"
#include "Support/DBusMock.hpp"
#include "Support/DBusMockCalls.hpp"
#include "Support/EventLoop.hpp"
#include "Support/PrivateBus.hpp"

namespace tarnivox {
namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// One Notify call as the mock recorded it.
struct NotifyCall {
  QString application;
  quint32 replaces = 0;
  QString icon;
  QString title;
  QString body;
  QStringList actions;
  QVariantMap hints;
  qint32 timeout = 0;
};

std::vector<NotifyCall> notifyCalls(testing::DBusMock& daemon) {
  std::vector<NotifyCall> out;
  for (const auto& [method, arguments] : testing::recordedCalls(daemon, kPath)) {
    // Notify takes eight arguments; skipping other calls and lengths keeps the fixed indexes below
    // in range.
    if (method != QLatin1String("Notify") || arguments.size() != 8) continue;
    NotifyCall call;
    call.application = arguments[0].toString();
    call.replaces = arguments[1].toUInt();
    call.icon = arguments[2].toString();
    call.title = arguments[3].toString();
    call.body = arguments[4].toString();
    // Arrays and maps can arrive still marshalled as a QDBusArgument, which qdbus_cast unpacks.
    call.actions = qdbus_cast<QStringList>(arguments[5]);
    call.hints = qdbus_cast<QVariantMap>(arguments[6]);
    call.timeout = arguments[7].toInt();
    out.push_back(call);
  }
  return out;
}

class DesktopNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running.
    if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  }
  // Made anew for each test, and outlives the daemon and notices, which are locals of the test
  // body.
  testing::PrivateBus bus;
};

TEST_F(DesktopNotificationsTest, ANoticeIsNotifiedFromTarnivoxWithItsTitleAndBody) {
  testing::DBusMock daemon(bus.address(), "notification_daemon", "org.freedesktop.Notifications", false);
  if (!daemon.isRunning()) GTEST_SKIP() << daemon.whyNotRunning();
  DesktopNotifications notices(bus.address());
  std::vector<std::optional<std::uint32_t>> ids;
  notices.post("Пресет «Ночь» применён", "Яркость 30 % на DELL U2415", [&](auto id) { ids.push_back(id); });
  notices.post("Второе", "", [&](auto id) { ids.push_back(id); });
  ASSERT_TRUE(testing::pumpUntil([&] { return ids.size() == 2; }));
  // Ids must arrive in posting order: 1 for the first notice, 2 for the second.
  EXPECT_EQ(ids, (std::vector<std::optional<std::uint32_t>>{1u, 2u}));

  const auto calls = notifyCalls(daemon);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].application, QStringLiteral("Tarnivox"));
  // Zero replaces no earlier notice; the timeout of -1 below leaves expiry to the daemon.
  EXPECT_EQ(calls[0].replaces, 0u);
  EXPECT_EQ(calls[0].icon, QString());
  EXPECT_EQ(calls[0].title, QStringLiteral("Пресет «Ночь» применён"));
  EXPECT_EQ(calls[0].body, QStringLiteral("Яркость 30 % на DELL U2415"));
  EXPECT_TRUE(calls[0].actions.isEmpty());
  EXPECT_TRUE(calls[0].hints.isEmpty());
  EXPECT_EQ(calls[0].timeout, -1);
  EXPECT_EQ(calls[1].title, QStringLiteral("Второе"));
  EXPECT_EQ(calls[1].body, QString());
}

TEST_F(DesktopNotificationsTest, WithoutTheServiceTheNoticeIsDroppedAndLogged) {
  ScopedLogCapture log;
  DesktopNotifications notices(bus.address());
  // The outer optional tells whether the callback ran, the inner one carries the id: a dropped
  // notice gives an outer value holding nullopt.
  std::optional<std::optional<std::uint32_t>> result;
  notices.post("Заголовок", "Текст", [&](auto id) { result = id; });
  ASSERT_TRUE(testing::pumpUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, std::nullopt);
  ASSERT_EQ(log.messages("Notifications").size(), 1u);
  EXPECT_TRUE(log.messages("Notifications")[0].starts_with("Notice not shown: "));
}

TEST(DesktopNotificationsUnreachableTest, ABusThatCannotBeReachedDropsTheNoticeAtOnce) {
  ScopedLogCapture log;
  DesktopNotifications notices(QStringLiteral("unix:path=/nonexistent/tarnivox-bus"));
  std::optional<std::optional<std::uint32_t>> result;
  notices.post("Заголовок", "Текст", [&](auto id) { result = id; });
  // The loop is not pumped here, so the callback must have run inside post.
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, std::nullopt);
  EXPECT_EQ(log.messages("Notifications"),
            std::vector<std::string>{"Notice not shown: the session bus cannot be reached"});
}

TEST_F(DesktopNotificationsTest, AnAnswerAfterTheServiceIsGoneCallsNothing) {
  testing::DBusMock daemon(bus.address(), "notification_daemon", "org.freedesktop.Notifications", false);
  if (!daemon.isRunning()) GTEST_SKIP() << daemon.whyNotRunning();
  // Declared outside the block so that a late callback would still write to a live variable and be
  // noticed.
  bool called = false;
  {
    // Destroyed at the end of the block, before this test pumps the loop for an answer.
    DesktopNotifications notices(bus.address());
    notices.post("Заголовок", "Текст", [&](auto) { called = true; });
  }
  // The notice still reaches the daemon; nothing is called back.
  ASSERT_TRUE(testing::pumpUntil([&] { return notifyCalls(daemon).size() == 1; }));
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tarnivox

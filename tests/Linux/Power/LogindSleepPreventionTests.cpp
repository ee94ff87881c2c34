#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>

#include "Entities/Common/LogStore.hpp"
#include "Linux/Power/LogindSleepPrevention.hpp"
#include "Support/EventLoop.hpp"
#include "Support/Login1StandIn.hpp"
#include "Support/PrivateBus.hpp"

namespace tarnivox {
namespace {

class LogindSleepPreventionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GoogleTest runs TearDown even after a skip here, so TearDown has to cope with login1 and
    // service still being null.
    if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
    login1 = std::make_unique<testing::Login1StandIn>(bus.address());
    ASSERT_TRUE(login1->isServing());
    connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("sleep-prevention"));
    ASSERT_TRUE(connection.isConnected());
    service = std::make_unique<LogindSleepPrevention>([this] { return connection; });
  }
  void TearDown() override {
    service.reset();
    connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("sleep-prevention"));
    QDBusConnection::disconnectFromBus(QStringLiteral("unreachable"));
    login1.reset();
  }
  // Runs the event loop until the stand-in holds `count` locks, or a generous while passes.
  bool heldBecomes(int count) {
    return testing::pumpUntil([&] { return login1->held() == count; });
  }

  // Returns once the stand-in has handled everything the service sent before.
  void roundTrip() {
    // The bus keeps the order of messages from one sender to one receiver, so a reply to this
    // later call means the earlier requests on the same connection have arrived. An error reply
    // also finishes the call, so its content does not matter.
    QDBusPendingCallWatcher call(connection.asyncCall(QDBusMessage::createMethodCall(
        LogindSleepPrevention::service, LogindSleepPrevention::path, LogindSleepPrevention::interface,
        QStringLiteral("ListInhibitors"))));
    ASSERT_TRUE(testing::pumpUntil([&] { return call.isFinished(); }));
  }

  testing::PrivateBus bus;
  std::unique_ptr<testing::Login1StandIn> login1;
  QDBusConnection connection{QString()};
  std::unique_ptr<LogindSleepPrevention> service;
};

TEST_F(LogindSleepPreventionTest, HoldsOneIdleLockUntilReleased) {
  ScopedLogCapture log;
  service->setPreventing(true);
  service->setPreventing(true);  // on its way: asks nothing more
  ASSERT_TRUE(testing::pumpUntil([&] { return service->isHolding(); }));
  service->setPreventing(true);  // held: nothing
  roundTrip();
  ASSERT_EQ(login1->inhibitors.size(), 1u);
  // The Inhibit arguments in login1's order: what, who, why and mode.
  EXPECT_EQ(login1->inhibitors[0].arguments,
            (QStringList{"idle", "Tarnivox", "Tarnivox: external display connected", "block"}));
  EXPECT_EQ(login1->held(), 1);
  EXPECT_EQ(log.messages("Power"), std::vector<std::string>{"Preventing idle sleep"});

  service->setPreventing(false);
  EXPECT_FALSE(service->isHolding());
  EXPECT_TRUE(heldBecomes(0));
  service->setPreventing(false);  // nothing held: nothing logged
  EXPECT_EQ(log.messages("Power"), (std::vector<std::string>{"Preventing idle sleep", "Idle sleep allowed again"}));
}

TEST_F(LogindSleepPreventionTest, AReleaseBeforeTheLockArrivesClosesItOnArrival) {
  ScopedLogCapture log;
  service->setPreventing(true);
  service->setPreventing(false);
  ASSERT_TRUE(testing::pumpUntil([&] { return login1->inhibitors.size() == 1; }));
  EXPECT_TRUE(heldBecomes(0));
  EXPECT_FALSE(service->isHolding());
  EXPECT_TRUE(log.messages("Power").empty());

  // On again: a new lock.
  service->setPreventing(true);
  ASSERT_TRUE(testing::pumpUntil([&] { return service->isHolding(); }));
  // inhibitors keeps released requests too: two were made, of which one is still held.
  EXPECT_EQ(login1->inhibitors.size(), 2u);
  EXPECT_EQ(login1->held(), 1);
}

TEST_F(LogindSleepPreventionTest, ARefusalIsLoggedAndTheNextRequestAsksAgain) {
  login1->refusal = QStringLiteral("Permission denied");
  ScopedLogCapture log;
  service->setPreventing(true);
  // isHolding is false both before and after a refusal, so the log is what tells that the answer
  // came.
  ASSERT_TRUE(testing::pumpUntil([&] { return !log.messages("Power").empty(); }));
  EXPECT_EQ(log.messages("Power"), std::vector<std::string>{"Sleep assertion failed: Permission denied"});
  service->setPreventing(false);  // nothing held
  EXPECT_EQ(log.messages("Power").size(), 1u);

  login1->refusal.clear();
  // A refused request must not count as still on its way, or this call would ask nothing.
  service->setPreventing(true);
  ASSERT_TRUE(testing::pumpUntil([&] { return service->isHolding(); }));
  EXPECT_EQ(login1->held(), 1);
}

// Without a bus to reach (no system bus in a container, a login manager that is gone) the
// failure is logged at once, nothing is held, and every later request connects again.
TEST_F(LogindSleepPreventionTest, ABusThatCannotBeReachedIsLoggedOnceAndTheNextRequestConnectsAgain) {
  ScopedLogCapture log;
  int connects = 0;
  bool reachable = false;
  service = std::make_unique<LogindSleepPrevention>([&] {
    ++connects;
    return reachable ? connection
                     : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/tarnivox/bus"),
                                                     QStringLiteral("unreachable"));
  });
  // Collects afresh on every call and keeps the level, because the repeated failure differs from
  // the first in level alone.
  const auto powerRecords = [&] {
    std::vector<std::pair<LogLevel, std::string>> found;
    for (const auto& record : log.records())
      if (record.category == "Power") found.emplace_back(record.level, record.message);
    return found;
  };
  service->setPreventing(true);
  ASSERT_TRUE(testing::pumpUntil([&] { return !powerRecords().empty(); }));
  auto records = powerRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].first, LogLevel::error);
  EXPECT_THAT(records[0].second, ::testing::StartsWith("Sleep assertion failed: "));
  // The prefix alone would satisfy StartsWith; the extra length shows that a reason follows it.
  EXPECT_GT(records[0].second.size(), std::string("Sleep assertion failed: ").size());  // says why
  EXPECT_FALSE(service->isHolding());

  // Asked again: it connects again; the same failure is not repeated on the terminal.
  service->setPreventing(true);
  // Checked without pumping: both the new connection attempt and its log record must be there when
  // setPreventing returns.
  EXPECT_EQ(connects, 2);
  records = powerRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], (std::pair{LogLevel::debug, records[0].second}));
  EXPECT_FALSE(service->isHolding());
  service->setPreventing(false);  // nothing held: nothing to say
  EXPECT_EQ(powerRecords().size(), 2u);

  // The bus is back: the next request takes the lock.
  reachable = true;
  service->setPreventing(true);
  ASSERT_TRUE(testing::pumpUntil([&] { return service->isHolding(); }));
  EXPECT_EQ(login1->held(), 1);
  EXPECT_EQ(powerRecords().back(), (std::pair{LogLevel::notice, std::string("Preventing idle sleep")}));
}

TEST_F(LogindSleepPreventionTest, DestroyingTheServiceClosesAHeldLock) {
  service->setPreventing(true);
  ASSERT_TRUE(testing::pumpUntil([&] { return service->isHolding(); }));
  service.reset();
  EXPECT_TRUE(heldBecomes(0));
}

}  // namespace
}  // namespace tarnivox

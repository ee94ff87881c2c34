#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>

#include "Entities/Common/LogStore.hpp"
#include "Platform/Power/LogindSleepPrevention.hpp"
#include "Support/EventLoop.hpp"
#include "Support/Login1StandIn.hpp"
#include "Support/PrivateBus.hpp"

namespace tarnivox {
namespace {

class LogindSleepPreventionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here leaves both pointers null, and TearDown still runs, so its resets must cope
    // with that.
    if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
    login1 = std::make_unique<testing::Login1StandIn>(bus.address());
    ASSERT_TRUE(login1->isServing());
    connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("sleep-prevention"));
    ASSERT_TRUE(connection.isConnected());
    service = std::make_unique<LogindSleepPrevention>(connection);
  }
  // The service goes first because it uses the connection. The member handle is then replaced
  // before the registered name is dropped, so the next test's SetUp opens a fresh connection to
  // its own bus.
  void TearDown() override {
    service.reset();
    connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("sleep-prevention"));
    login1.reset();
  }
  // Runs the event loop until the stand-in holds `count` locks, or a generous while passes.
  bool heldBecomes(int count) {
    return testing::pumpUntil([&] { return login1->held() == count; });
  }

  // Returns once the stand-in has handled everything the service sent before.
  void roundTrip() {
    // Sent on the service's own connection: D-Bus keeps the order between one sender and one
    // receiver, so a reply to this call means earlier requests were handled. An error reply
    // finishes the call too.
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
  // Without this, a wrongly repeated request could still be in transit and the size check below
  // would pass.
  roundTrip();
  ASSERT_EQ(login1->inhibitors.size(), 1u);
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
  // The held count is also 0 before the request arrives, so wait for the request to be recorded
  // first.
  ASSERT_TRUE(testing::pumpUntil([&] { return login1->inhibitors.size() == 1; }));
  EXPECT_TRUE(heldBecomes(0));
  EXPECT_FALSE(service->isHolding());
  EXPECT_TRUE(log.messages("Power").empty());

  // On again: a new lock.
  service->setPreventing(true);
  ASSERT_TRUE(testing::pumpUntil([&] { return service->isHolding(); }));
  // The record keeps closed locks as well: two requests were made, one is still held.
  EXPECT_EQ(login1->inhibitors.size(), 2u);
  EXPECT_EQ(login1->held(), 1);
}

TEST_F(LogindSleepPreventionTest, ARefusalIsLoggedAndTheNextRequestAsksAgain) {
  login1->refusal = QStringLiteral("Permission denied");
  ScopedLogCapture log;
  service->setPreventing(true);
  // Waits on the log because isHolding is false both before and after a refusal.
  ASSERT_TRUE(testing::pumpUntil([&] { return !log.messages("Power").empty(); }));
  EXPECT_EQ(log.messages("Power"), std::vector<std::string>{"Sleep inhibitor failed: Permission denied"});
  service->setPreventing(false);  // nothing held
  EXPECT_EQ(log.messages("Power").size(), 1u);

  login1->refusal.clear();
  service->setPreventing(true);
  ASSERT_TRUE(testing::pumpUntil([&] { return service->isHolding(); }));
  EXPECT_EQ(login1->held(), 1);
}

TEST_F(LogindSleepPreventionTest, DestroyingTheServiceClosesAHeldLock) {
  service->setPreventing(true);
  ASSERT_TRUE(testing::pumpUntil([&] { return service->isHolding(); }));
  service.reset();
  EXPECT_TRUE(heldBecomes(0));
}

}  // namespace
}  // namespace tarnivox

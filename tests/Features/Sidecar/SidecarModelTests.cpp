// The Sidecar model over the service double on a virtual clock: listing, one switch at a time,
// failures and their texts, and refreshing while the menu is shown.
#include "Features/Sidecar/SidecarModel.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "tests/Support/Doubles/FakeDisplayServices.hpp"
#include "tests/Support/RunTask.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Members are built from top to bottom and destroyed in reverse, so the model, which is given the
// service and the clock, has to stay declared after both.
class SidecarModelTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  testing::FakeSidecarService service;
  ScopedLogCapture log;
  SidecarModel model{service, clock};
};

TEST_F(SidecarModelTest, AFailedSwitchSaysWhyClearsBusyAndRefreshes) {
  struct Case {
    bool connected;
    const char* text;
    const char* logged;
  };
  for (const auto& c :
       {Case{false, "Не удалось подключить планшет. Он должен быть рядом, разблокирован и с той же учётной записью", "connect"},
        Case{true, "Не удалось отключить планшет", "disconnect"}}) {
    SCOPED_TRACE(c.logged);
    // Each pass replaces the list and lists again, so toggle gets a device in the state that picks
    // its branch: not connected leads to a connect, connected to a disconnect.
    service.deviceList = {{"A", "iPad", c.connected}};
    service.failWithCode = 5;
    model.refresh();
    // Read after the explicit refresh, so the one listing more that is expected below can come
    // only from the failed switch itself.
    const int before = service.listings;
    testing::runTask(model.toggle(model.devices().front()));
    EXPECT_EQ(model.error(), c.text);
    EXPECT_EQ(model.busy(), std::nullopt);
    EXPECT_EQ(service.listings, before + 1);
    EXPECT_THAT(log.messages("Sidecar").back(), HasSubstr(std::string("Sidecar ") + c.logged + " failed: "));
  }
  // The next switch clears the text and succeeds.
  service.failWithCode.reset();
  // The last case failed to disconnect, so the device is still connected here and this toggle
  // disconnects it, which is why the list ends with false.
  testing::runTask(model.toggle(model.devices().front()));
  EXPECT_EQ(model.error(), std::nullopt);
  EXPECT_EQ(model.devices(), (std::vector<SidecarDevice>{{"A", "iPad", false}}));
}

// A connection that takes a second of the clock.
class SlowSidecarService : public testing::FakeSidecarService {
 public:
  explicit SlowSidecarService(Clock& clock) : clock_(clock) {}
  std::vector<std::string> asked;
  // The id is noted before the wait, so asked shows which connections reached the service even
  // while they are unfinished. The base class does its part only after the second has passed.
  QCoro::Task<void> connect(SidecarDevice device) override {
    asked.push_back(device.id);
    co_await clock_.sleep(1s);
    co_await FakeSidecarService::connect(std::move(device));
  }

 private:
  Clock& clock_;
};

TEST_F(SidecarModelTest, OneSwitchAtATime) {
  SlowSidecarService slow(clock);
  slow.deviceList = {{"A", "iPad", false}, {"B", "Studio iPad", false}};
  SidecarModel sidecar(slow, clock);
  sidecar.refresh();
  // The clock has not moved before busy is checked, so the toggle must run up to the sleep as soon
  // as it is called.
  auto first = sidecar.toggle(sidecar.devices()[0]);
  EXPECT_EQ(sidecar.busy(), "A");
  testing::runTask(sidecar.toggle(sidecar.devices()[1]));  // refused at once
  EXPECT_THAT(slow.asked, ElementsAre("A"));
  // Ends the sleep of A's connection. The toggle then resumes, clears busy and leaves A connected,
  // while B was never asked for.
  clock.advance(1s);
  EXPECT_EQ(sidecar.busy(), std::nullopt);
  EXPECT_TRUE(sidecar.devices()[0].isConnected);
  EXPECT_FALSE(sidecar.devices()[1].isConnected);
}

TEST_F(SidecarModelTest, TheListIsReadWhileShownEveryFiveSecondsAndNotAfter) {
  EXPECT_EQ(service.listings, 0);
  clock.advance(6s);
  EXPECT_EQ(service.listings, 0);  // nothing refreshes on its own
  {
    // Refreshing lasts as long as this timer. It lists once at the start and again after 5 s; the
    // end of the block destroys it, so the 20 s that follow, room for four more listings, add
    // none.
    const Timer refreshing = model.keepRefreshed();
    EXPECT_EQ(service.listings, 1);
    service.deviceList = {{"A", "iPad", true}};  // connected outside the application
    clock.advance(5s);
    EXPECT_EQ(service.listings, 2);
    EXPECT_EQ(model.devices(), service.deviceList);
  }
  clock.advance(20s);
  EXPECT_EQ(service.listings, 2);
}

}  // namespace
}  // namespace tarnivox

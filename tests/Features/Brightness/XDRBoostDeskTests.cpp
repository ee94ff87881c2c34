// Extra brightness over the platform's overlay service on the simulated desk: what the system
// reports reaches the model through the service's change stream.
#include <optional>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Platform/XDR/EDROverlayBoostService.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Notifications/NotificationNames.hpp"
#include "System/Power/ProcessPower.hpp"

namespace tarnivox {
namespace {

// Runs the model on the overlay service and the simulated window server instead of a fake. The
// observing task starts with the fixture and carries system changes into the model.
class XDRBoostDeskTest : public ::testing::Test {
 protected:
  ~XDRBoostDeskTest() override {
    // The observing task ends at the first change after its model is gone.
    model.reset();
    desk.notifications().post(NotificationCentre::process, std::string(notification::thermalStateChanged));
    settle();
    EXPECT_TRUE(observing.isReady());
  }
  // Lets the desk finish first and handles Qt's events second, so that events posted by the desk's
  // work are handled before a check.
  void settle() {
    desk.waitUntilIdle();
    QCoreApplication::processEvents();
  }

  DeskState desk{DeskFile::builtIn("/tmp")};
  VirtualClock clock;
  WindowServer windows{desk};
  EDROverlayBoostService service{windows, clock};
  testing::FakeDisplayRepository repository;
  MemorySettingsStore defaults;
  // Optional so that the destructor can end the model while the service and the desk still exist.
  // It must be declared before the task, which starts from it.
  std::optional<XDRBoostModel> model{std::in_place, service, repository, defaults};
  QCoro::Task<void> observing = model->observe();
};

TEST_F(XDRBoostDeskTest, SeriousHeatSwitchesTheBoostedPanelOffAndItStaysOff) {
  ASSERT_TRUE(model->isCapable(1));
  model->setEnabled(true, 1);
  ASSERT_EQ(service.overlayCount(), 1u);

  ScopedLogCapture log;
  // Nothing calls the model here; the heat reaches it through the observing task.
  ProcessPower(desk).setThermalState(2);
  settle();
  EXPECT_EQ(log.messages("XDRBoost"), std::vector<std::string>{"XDR boost off on display 1: thermal"});
  EXPECT_EQ(model->blocks().at(1), XDRBoostBlock::thermal);
  EXPECT_FALSE(model->isEnabled(1));
  EXPECT_EQ(service.overlayCount(), 0u);

  ProcessPower(desk).setThermalState(0);
  settle();
  EXPECT_FALSE(model->isEnabled(1));
  // Cooling alone left the boost off, so it takes a new switch-on, which also clears the recorded
  // reason.
  model->setEnabled(true, 1);
  EXPECT_TRUE(model->isEnabled(1));
  EXPECT_FALSE(model->blocks().contains(1));
  EXPECT_EQ(service.overlayCount(), 1u);
}

}  // namespace
}  // namespace tarnivox

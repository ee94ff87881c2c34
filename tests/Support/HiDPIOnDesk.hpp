#pragma once
// HiDPI turned on for one display of a simulated desk, through the desk's virtual-display bridge,
// with an arrangement model that leaves the backing out as the application wires it. The
// backing goes again when this goes.
#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Platform/VirtualDisplay/CGVirtualDisplayBridge.hpp"
#include "Support/ListedDisplays.hpp"

namespace tarnivox::testing {

class HiDPIOnDesk {
 public:
  HiDPIOnDesk(DeskState& desk, DisplayRepository& repository, SettingsStore& defaults, VirtualClock& clock,
              ArrangementModel& arrangement, DisplayID display)
      : arrangement_(arrangement), bridge_(desk), model(bridge_, repository, defaults, clock) {
    arrangement.isBacking = [this](DisplayID id) { return model.isBacking(id); };
    auto on = model.set(true, listedDisplay(repository, display));
    clock.advance(HiDPIModel::settleWait);
    EXPECT_TRUE(on.isReady());
    EXPECT_TRUE(model.isOn(display));
  }
  ~HiDPIOnDesk() {
    arrangement_.isBacking = nullptr;
    model.tearDown();
  }
  HiDPIOnDesk(const HiDPIOnDesk&) = delete;
  HiDPIOnDesk& operator=(const HiDPIOnDesk&) = delete;

 private:
  ArrangementModel& arrangement_;
  CGVirtualDisplayBridge bridge_;

 public:
  HiDPIModel model;
};

}  // namespace tarnivox::testing

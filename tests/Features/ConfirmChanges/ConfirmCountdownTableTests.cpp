// The 15 s confirmations of the connection, rotation and signal-format models side by side, on
// a virtual clock: what the countdown shows each second, what is on the display at the end, and
// that a change is put back at most once.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/RotateDisplay/RotationModel.hpp"
#include "Features/SignalFormat/SignalFormatModel.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// The two modes differ in their first value alone, 10 against 8, so one comparison with modeA
// tells which is set.
const DisplayColorMode modeA{10, 1, 0, 0};
const DisplayColorMode modeB{8, 1, 0, 0};

// Every model over its fake, counting what would undo a change.
struct Rig {
  // Counts calls that switch a display on and passes them to the fake, so its set of disabled
  // displays stays right. Switching off is not counted.
  class Connection : public testing::FakeConnectionService {
   public:
    int reconnects = 0;
    void setEnabled(bool enabled, DisplayID display) override {
      if (enabled) ++reconnects;
      FakeConnectionService::setEnabled(enabled, display);
    }
  } connectionService;
  testing::FakeRotationService rotationService;
  testing::FakeSignalFormatService signalService;
  MemorySettingsStore defaults;
  // Shared by the three models, so one advance moves every countdown. It and the services come
  // before the models built on them.
  VirtualClock clock;
  ConnectionModel connection{connectionService, defaults, clock};
  RotationModel rotation{rotationService, clock};
  SignalFormatModel signal{signalService, clock};
  std::vector<int> shown;  // every secondsLeft any model showed, in order
  int reverts = 0;

  Rig() {
    const std::vector<DisplayID> ids{1, 2, 3};
    std::vector<DisplayPlacement> placements;
    // Each display starts in mode A with both modes on offer, and none is disabled.
    for (const DisplayID id : ids) {
      DisplayPlacement p;
      p.id = id;
      p.hardwareKey = "key-" + std::to_string(id);
      placements.push_back(p);
      signalService.offered[id] = {modeA, modeB};
      signalService.current[id] = modeA;
    }
    rotationService.rotatable = {2, 3};
    // The models learn the displays before the handlers are connected, so nothing from the set-up
    // lands in shown.
    connection.displaysChanged(placements);
    rotation.displaysChanged(ids);
    signal.displaysChanged(ids, [](DisplayID id) { return "key-" + std::to_string(id); });
    // The signal also comes when a change is settled. Nothing is pending then, so the value has to
    // be tested before it is read.
    QObject::connect(&connection, &ConnectionModel::pendingChanged, [this] {
      if (connection.pending()) shown.push_back(connection.pending()->secondsLeft);
    });
    QObject::connect(&rotation, &RotationModel::pendingChanged, [this] {
      if (rotation.pending()) shown.push_back(rotation.pending()->secondsLeft);
    });
    QObject::connect(&signal, &SignalFormatModel::pendingChanged, [this] {
      if (signal.pending()) shown.push_back(signal.pending()->secondsLeft);
    });
  }
};

// Both ends are included, 15 down to 0, which makes 16 entries.
std::vector<int> fullCountdown() {
  std::vector<int> seconds;
  for (int s = 15; s >= 0; --s) seconds.push_back(s);
  return seconds;
}

struct Row {
  std::string name;
  std::function<void(Rig&)> act;  // the user's steps; 20 s pass afterwards
  std::function<std::string(Rig&)> state;
  std::string expectedState;
  std::vector<int> expectedShown;
  int expectedUndos;  // service calls that put something back
  // The connection row returns a real count of calls. The rotation and colour rows return 1 if the
  // display is back in its first state and 0 otherwise.
  std::function<int(Rig&)> undos;
};

TEST(ConfirmCountdownTable, EachChangeCountsDownOnceAndStaysOrComesBackAsTheUserChose) {
  const auto rotationOf2 = [](Rig& rig) { return std::to_string(rig.rotationService.rotation(2)); };
  const auto modeOf = [](DisplayID display) {
    return [display](Rig& rig) { return rig.signalService.current.at(display) == modeA ? "A" : "B"; };
  };
  const std::vector<Row> rows{
      {"main display off by its control, not kept",
       [](Rig& rig) {
         rig.connection.disconnect(1, "Built-in", "key-1", true);
         // At 14.9 s the display must still be off. The 20 s that follow carry the clock past 15
         // s, where it comes back.
         rig.clock.advance(14900ms);
         EXPECT_TRUE(rig.connectionService.disabled.contains(1)) << "back before the countdown reached 0";
       },
       [](Rig& rig) { return rig.connectionService.disabled.empty() ? "on" : "off"; }, "on", fullCountdown(), 1,
       [](Rig& rig) { return rig.connectionService.reconnects; }},
      {"rotation 0° → 90° → 180° by picker, not kept",
       [](Rig& rig) {
         rig.rotation.rotate(2, 90, false);
         rig.clock.advance(4s);
         // The second turn starts the countdown afresh: 15 to 11 from the first 4 s, then the full
         // 15 to 0. What comes back at the end is 0°, the angle before both turns, not 90°.
         rig.rotation.rotate(2, 180, false);
       },
       rotationOf2, "0",
       [] {
         auto seconds = std::vector<int>{15, 14, 13, 12, 11};
         const auto rest = fullCountdown();
         seconds.insert(seconds.end(), rest.begin(), rest.end());
         return seconds;
       }(),
       1, [](Rig& rig) { return rig.rotationService.rotation(2) == 0 ? 1 : 0; }},
      {"colour mode A → B, kept",
       [](Rig& rig) {
         rig.signal.select(modeB, 1);
         // Three seconds show 15, 14, 13, 12; keep() then ends the countdown, so no further number
         // appears.
         rig.clock.advance(3s);
         rig.signal.keep();
       },
       modeOf(1), "B", {15, 14, 13, 12}, 0, [](Rig& rig) { return rig.signal.colorMode(1) == modeA ? 1 : 0; }},
      {"colour mode A → B, then a change on another display",
       [](Rig& rig) {
         rig.signal.select(modeB, 1);
         rig.clock.advance(2s);
         // A change on display 2 settles the one on display 1, which stays at B. The countdown
         // begins again at 15 for display 2, and keep() ends it at once.
         rig.signal.select(modeB, 2);
         rig.signal.keep();
       },
       modeOf(1), "B", {15, 14, 13, 15}, 0, [](Rig& rig) { return rig.signal.colorMode(1) == modeA ? 1 : 0; }},
      {"rotation by command",
       [](Rig& rig) { rig.rotation.rotate(3, 90, true); },
       [](Rig& rig) { return std::to_string(rig.rotationService.rotation(3)); }, "90", {}, 0,
       [](Rig& rig) { return rig.rotationService.rotation(3) == 0 ? 1 : 0; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new rig for each row, so no mode, angle or count carries over.
    Rig rig;
    row.act(rig);
    // Longer than the 15 s countdown, so one still running reaches its end, and a kept change has
    // time to show that it is not put back later.
    rig.clock.advance(20s);
    EXPECT_EQ(row.state(rig), row.expectedState);
    EXPECT_EQ(rig.shown, row.expectedShown);
    EXPECT_EQ(row.undos(rig), row.expectedUndos);
    EXPECT_FALSE(rig.connection.pending() || rig.rotation.pending() || rig.signal.pending());
  }
}

}  // namespace
}  // namespace tarnivox

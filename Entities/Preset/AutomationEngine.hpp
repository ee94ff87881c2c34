#pragma once
// Decides which rules fire for one event and turns them into actions. A pure state machine:
// no clock, no timers, no platform calls; the caller feeds events one at a time with the
// current rule list and carries out the returned actions in order.
//
// Only enabled rules take part; where several could fire for the same thing, the one furthest
// down the list wins. Rules fire on changes, never on a state that merely persists. A state
// seen for the first time after launch fires only rules marked atLaunch.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Entities/Common/Uuid.hpp"
#include "Entities/Display/ModeCondition.hpp"
#include "Entities/Preset/AutomationAction.hpp"
#include "Entities/Preset/AutomationEvent.hpp"
#include "Entities/Preset/DateComponents.hpp"
#include "Entities/Preset/OnlineDisplay.hpp"
#include "Entities/Preset/Rule.hpp"
#include "Entities/Restore/DisplayIdentity.hpp"

namespace tarnivox {

class AutomationEngine {
 public:
  AutomationEngine() = default;

  // Updates the engine's state and returns what to do, possibly nothing. Never fails.
  std::vector<AutomationAction> handle(const AutomationEvent& event, const std::vector<Rule>& rules);

  // Ids of the enabled rules that a later enabled rule of the same kind always overrides.
  // `comparisons`, when given, is increased by the number of weekday sets weighed against
  // another (the part of the work that is not a lookup).
  static std::set<Uuid> shadowed(const std::vector<Rule>& rules, std::uint64_t* comparisons = nullptr);

  // The application whose rule applied a preset while a baseline is held.
  const std::optional<std::string>& baselineApp() const { return baselineApp_; }
  const std::optional<DateComponents>& lastClock() const { return lastClock_; }
  const std::optional<bool>& onBattery() const { return onBattery_; }
  const std::optional<bool>& focusOn() const { return focusOn_; }
  bool screensAsleep() const { return screensAsleep_; }

 private:
  using Rules = std::vector<const Rule*>;
  // The wall calendar: Gregorian at a fixed offset of 0, so that the distance between two local
  // wall times is their wall-clock distance, also across a daylight-saving change.
  using WallDate = std::chrono::sys_seconds;

  struct ModePair {
    DisplayIdentity display;
    ModeCondition condition;
    friend bool operator==(const ModePair&, const ModePair&) = default;
  };
  struct ModePairHash {
    std::size_t operator()(const ModePair& pair) const noexcept;
  };
  struct ModeState {
    bool inMode = false;                 // the condition held at the last display change
    std::optional<bool> lastSeenInMode;  // the condition held when the display was last online
  };
  struct Found {
    std::optional<std::size_t> position;
    bool inMode = false;
  };
  struct ScheduleWinner {
    const Rule* rule = nullptr;
    bool isNow = false;
  };

  std::vector<AutomationAction> actions(const Rule* rule) const;
  static bool firing(const Rule* rule, bool launch);

  std::vector<AutomationAction> appActivated(const std::string& bundleID, const Rules& rules);
  std::vector<AutomationAction> appDeactivated(const std::string& bundleID);
  std::vector<AutomationAction> clock(const DateComponents& now, const Rules& rules);
  std::vector<AutomationAction> stateChange(std::optional<bool>& field, bool value, RuleTrigger::Kind kind,
                                            const Rules& rules);
  std::vector<AutomationAction> screens(bool asleep, const Rules& rules);
  std::vector<AutomationAction> sleepRules(const std::vector<std::pair<DisplayIdentity, bool>>& report,
                                           const Rules& rules);
  std::vector<AutomationAction> displaysChanged(const AutomationEvent::DisplaysChanged& change, const Rules& rules);

  static std::optional<ScheduleWinner> latestSchedule(const Rules& rules, const DateComponents& now,
                                                      const std::optional<DateComponents>& previous, bool lookBack);
  static std::optional<WallDate> wallDate(const DateComponents& components);
  static Rules connectionRules(const Rules& rules, const std::optional<std::set<std::string>>& old,
                               const std::set<std::string>& now);
  Rules modeRules(const Rules& rules, const std::vector<OnlineDisplay>& displays, bool launch);
  static Found find(const DisplayIdentity& display, const ModeCondition& condition,
                    const std::vector<OnlineDisplay>& displays);

  std::optional<std::string> baselineApp_;
  std::optional<DateComponents> lastClock_;
  std::optional<bool> onBattery_;
  std::optional<bool> focusOn_;
  bool screensAsleep_ = false;  // never absent: the first report that screens sleep is a change
  std::unordered_map<DisplayIdentity, bool> displaysAsleep_;  // every display ever reported
  std::vector<DisplayIdentity> sleepOnline_;                  // the displays of the last sleep report
  std::unordered_map<ModePair, ModeState, ModePairHash> modeStates_;
  std::optional<std::vector<OnlineDisplay>> lastDisplays_;
};

}  // namespace tarnivox

#include "Entities/Preset/AutomationEngine.hpp"

#include <algorithm>
#include <array>
#include <bitset>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "Entities/Common/Hash.hpp"
#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono;
using Kind = RuleTrigger::Kind;

constexpr seconds kMinute{60};
constexpr seconds kDay{86'400};

template <class T>
const T* triggerOf(const Rule* rule) {
  return rule->trigger.as<T>();
}

// The last rule of the list for which `test` holds.
template <class Test>
const Rule* lastWhere(const std::vector<const Rule*>& rules, Test&& test) {
  for (auto it = rules.rbegin(); it != rules.rend(); ++it)
    if (test(**it)) return *it;
  return nullptr;
}

std::vector<DisplayIdentity> identitiesOf(const std::vector<OnlineDisplay>& displays) {
  std::vector<DisplayIdentity> out;
  out.reserve(displays.size());
  for (const auto& display : displays) out.push_back(display.identity);
  return out;
}

// The weekday sets of the later schedule rules at one time of day. A rule for every day covers
// every set; otherwise a set covers another that it includes. Days 1 to 7 are bit masks, and
// each mask marks every mask it includes. Sets that also name other numbers are grouped by
// those numbers: a group keeps the masks its sets include, and is found through each of its
// numbers. A set with other numbers asks the groups of one of its numbers (the rarest when it is
// first asked) which of them include those numbers; the answer is kept per distinct set of other
// numbers and brought up to date with the groups added or grown since, so that each group is
// weighed at most once for each of them, however many rules ask.
class LaterWeekdays {
 public:
  explicit LaterWeekdays(std::uint64_t* comparisons) : comparisons_(comparisons) {}

  void add(const std::set<std::int64_t>& days) {
    if (days.empty()) {
      everyDay_ = true;
      return;
    }
    const unsigned mask = weekMask(days);
    include(anySet_, mask);
    const auto others = otherDays(days);
    if (others.empty()) return;
    const auto [found, created] = groupIndex_.try_emplace(others, groups_.size());
    if (created) groups_.push_back({others, {}});
    Group& group = groups_[found->second];
    if (group.included[mask]) return;
    include(group.included, mask);
    // Grown: listed again, so that the answers kept see its new masks.
    for (const auto day : others) byOtherDay_[day].push_back(found->second);
  }

  bool cover(const std::set<std::int64_t>& days) {
    if (everyDay_) return true;
    if (days.empty()) return false;
    const unsigned mask = weekMask(days);
    const auto others = otherDays(days);
    if (others.empty()) return anySet_[mask];
    auto [found, created] = answers_.try_emplace(others);
    Answer& answer = found->second;
    if (created) {
      answer.through = others.front();
      for (const auto day : others)
        if (listed(day) < listed(answer.through)) answer.through = day;
    }
    if (const auto list = byOtherDay_.find(answer.through); list != byOtherDay_.end()) {
      for (; answer.weighed < list->second.size(); ++answer.weighed) {
        const Group& group = groups_[list->second[answer.weighed]];
        if (comparisons_) ++*comparisons_;
        if (std::includes(group.others.begin(), group.others.end(), others.begin(), others.end()))
          answer.included |= group.included;
      }
    }
    return answer.included[mask];
  }

 private:
  using Masks = std::bitset<128>;  // by mask of days 1 to 7
  using Days = std::vector<std::int64_t>;  // ascending
  struct DaysHash {
    std::size_t operator()(const Days& days) const noexcept {
      std::size_t seed = days.size();
      for (const auto day : days) hashCombineAll(seed, day);
      return seed;
    }
  };
  struct Group {
    Days others;
    Masks included;  // the masks some set of the group includes
  };
  struct Answer {
    std::int64_t through = 0;  // the number whose groups are weighed
    std::size_t weighed = 0;   // entries of its list weighed so far
    Masks included;            // the masks included by the groups found to include the numbers
  };

  static bool isWeekday(std::int64_t day) { return day >= 1 && day <= 7; }
  static unsigned weekMask(const std::set<std::int64_t>& days) {
    unsigned mask = 0;
    for (const auto day : days)
      if (isWeekday(day)) mask |= 1u << (day - 1);
    return mask;
  }
  static Days otherDays(const std::set<std::int64_t>& days) {
    Days out;
    for (const auto day : days)
      if (!isWeekday(day)) out.push_back(day);
    return out;
  }
  // Marks `mask` and every mask it includes.
  static void include(Masks& masks, unsigned mask) {
    if (masks[mask]) return;
    for (unsigned part = mask;; part = (part - 1) & mask) {
      masks[part] = true;
      if (part == 0) break;
    }
  }
  std::size_t listed(std::int64_t day) const {
    const auto found = byOtherDay_.find(day);
    return found == byOtherDay_.end() ? 0 : found->second.size();
  }

  std::uint64_t* comparisons_;
  bool everyDay_ = false;
  Masks anySet_;  // the masks some later set includes, whatever other numbers it names
  std::vector<Group> groups_;
  std::unordered_map<Days, std::size_t, DaysHash> groupIndex_;
  std::unordered_map<std::int64_t, std::vector<std::size_t>> byOtherDay_;  // groups, again when grown
  std::unordered_map<Days, Answer, DaysHash> answers_;
};

// The triggers of the rules after the one in question, grouped by what the shadowing test
// compares, so that each rule is checked in one lookup rather than against every later rule.
// Texts are compared in their composed form (canonical equivalence).
class LaterTriggers {
 public:
  explicit LaterTriggers(std::uint64_t* comparisons) : comparisons_(comparisons) {}

  // Whether some trigger added so far covers `r`: same kind, and it fires whenever `r` would.
  bool cover(const RuleTrigger& r) {
    switch (r.kind()) {
      case Kind::displayConnected:
        return connected_.contains(unicode::canonicalForm(r.as<RuleTrigger::DisplayConnected>()->hardwareKey));
      case Kind::displayDisconnected:
        return disconnected_.contains(
            unicode::canonicalForm(r.as<RuleTrigger::DisplayDisconnected>()->hardwareKey));
      case Kind::appActivated:
        return apps_.contains(unicode::canonicalForm(r.as<RuleTrigger::AppActivated>()->bundleID));
      case Kind::powerSource: return power_[r.as<RuleTrigger::PowerSource>()->onBattery];
      case Kind::focus: return focus_[r.as<RuleTrigger::Focus>()->isOn];
      case Kind::screensSleep: return screens_[r.as<RuleTrigger::ScreensSleep>()->asleep];
      case Kind::schedule: {
        const auto& t = *r.as<RuleTrigger::Schedule>();
        const auto found = schedules_.find({t.hour, t.minute});
        return found != schedules_.end() && found->second.cover(t.weekdays);
      }
      case Kind::displayMode: {
        const auto& t = *r.as<RuleTrigger::DisplayModeChange>();
        const auto found = modes_.find(modeKey(t));
        return found != modes_.end() && found->second.recognises(t.display);
      }
      case Kind::displaySleep: {
        const auto& t = *r.as<RuleTrigger::DisplaySleep>();
        return sleep_[t.asleep].recognises(t.display);
      }
    }
    return false;
  }

  void add(const RuleTrigger& s) {
    switch (s.kind()) {
      case Kind::displayConnected:
        connected_.insert(unicode::canonicalForm(s.as<RuleTrigger::DisplayConnected>()->hardwareKey));
        break;
      case Kind::displayDisconnected:
        disconnected_.insert(unicode::canonicalForm(s.as<RuleTrigger::DisplayDisconnected>()->hardwareKey));
        break;
      case Kind::appActivated:
        apps_.insert(unicode::canonicalForm(s.as<RuleTrigger::AppActivated>()->bundleID));
        break;
      case Kind::powerSource: power_[s.as<RuleTrigger::PowerSource>()->onBattery] = true; break;
      case Kind::focus: focus_[s.as<RuleTrigger::Focus>()->isOn] = true; break;
      case Kind::screensSleep: screens_[s.as<RuleTrigger::ScreensSleep>()->asleep] = true; break;
      case Kind::schedule: {
        const auto& t = *s.as<RuleTrigger::Schedule>();
        schedules_.try_emplace(std::pair{t.hour, t.minute}, comparisons_).first->second.add(t.weekdays);
        break;
      }
      case Kind::displayMode: {
        const auto& t = *s.as<RuleTrigger::DisplayModeChange>();
        modes_[modeKey(t)].add(t.display);
        break;
      }
      case Kind::displaySleep: {
        const auto& t = *s.as<RuleTrigger::DisplaySleep>();
        sleep_[t.asleep].add(t.display);
        break;
      }
    }
  }

 private:
  using ModeKey = std::tuple<ModeCondition::Kind, std::int64_t, std::int64_t, bool>;
  static ModeKey modeKey(const RuleTrigger::DisplayModeChange& t) {
    return {t.condition.kind(), t.condition.width(), t.condition.height(), t.entered};
  }

  std::uint64_t* comparisons_;
  std::unordered_set<std::string> connected_;
  std::unordered_set<std::string> disconnected_;
  std::unordered_set<std::string> apps_;
  std::array<bool, 2> power_{};
  std::array<bool, 2> focus_{};
  std::array<bool, 2> screens_{};
  std::map<std::pair<std::int64_t, std::int64_t>, LaterWeekdays> schedules_;
  std::map<ModeKey, DisplayIdentity::Index> modes_;
  std::array<DisplayIdentity::Index, 2> sleep_;
};

// The instant of `day` at hour:minute:00 on the wall calendar. Hours outside 0 to 23 and minutes
// outside 0 to 59 name no time of day, so such a rule forms no time on any day.
std::optional<sys_seconds> timeOnDay(sys_days day, std::int64_t hour, std::int64_t minute) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  return sys_seconds(day) + hours(hour) + minutes(minute);
}

std::int64_t wallWeekday(sys_seconds instant) {
  return static_cast<std::int64_t>(weekday(floor<days>(instant)).c_encoding()) + 1;
}

bool acceptsWeekday(const std::set<std::int64_t>& weekdays, std::int64_t weekday) {
  return weekdays.empty() || weekdays.contains(weekday);
}

}  // namespace

std::size_t AutomationEngine::ModePairHash::operator()(const ModePair& pair) const noexcept {
  std::size_t seed = 0;
  hashCombineAll(seed, pair.display, pair.condition);
  return seed;
}

std::vector<AutomationAction> AutomationEngine::handle(const AutomationEvent& event, const std::vector<Rule>& rules) {
  Rules enabled;
  for (const auto& rule : rules)
    if (rule.isEnabled) enabled.push_back(&rule);

  return std::visit(
      [&](const auto& e) -> std::vector<AutomationAction> {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, AutomationEvent::AppActivated>) {
          return appActivated(e.bundleID, enabled);
        } else if constexpr (std::is_same_v<E, AutomationEvent::AppDeactivated>) {
          return appDeactivated(e.bundleID);
        } else if constexpr (std::is_same_v<E, AutomationEvent::ClockTick>) {
          return clock(e.now, enabled);
        } else if constexpr (std::is_same_v<E, AutomationEvent::PowerSource>) {
          return stateChange(onBattery_, e.onBattery, Kind::powerSource, enabled);
        } else if constexpr (std::is_same_v<E, AutomationEvent::Focus>) {
          return stateChange(focusOn_, e.isOn, Kind::focus, enabled);
        } else if constexpr (std::is_same_v<E, AutomationEvent::Screens>) {
          return screens(e.asleep, enabled);
        } else if constexpr (std::is_same_v<E, AutomationEvent::DisplaysAsleep>) {
          return sleepRules({e.states.begin(), e.states.end()}, enabled);
        } else {
          return displaysChanged(e, enabled);
        }
      },
      event.payload());
}

std::vector<AutomationAction> AutomationEngine::actions(const Rule* rule) const {
  std::vector<AutomationAction> out;
  if (!rule) return out;
  if (rule->presetID) {
    out.push_back(AutomationAction::apply(*rule->presetID));
    if (baselineApp_) out.push_back(AutomationAction::replaceBaseline(*rule->presetID));
  }
  if (rule->command) out.push_back(AutomationAction::run(*rule->command));
  return out;
}

bool AutomationEngine::firing(const Rule* rule, bool launch) {
  return rule && (!launch || rule->atLaunch.value_or(false));
}

std::vector<AutomationAction> AutomationEngine::appActivated(const std::string& bundleID, const Rules& rules) {
  const Rule* rule = lastWhere(rules, [&](const Rule& r) {
    const auto* trigger = r.trigger.as<RuleTrigger::AppActivated>();
    return trigger && unicode::canonicallyEqual(trigger->bundleID, bundleID);
  });
  if (!rule) return {};
  std::vector<AutomationAction> out;
  if (rule->presetID) {
    // While a baseline is held, the older one stays the one to restore.
    if (!baselineApp_) out.push_back(AutomationAction::captureBaseline());
    baselineApp_ = bundleID;
    out.push_back(AutomationAction::apply(*rule->presetID));
  }
  if (rule->command) out.push_back(AutomationAction::run(*rule->command));
  return out;
}

std::vector<AutomationAction> AutomationEngine::appDeactivated(const std::string& bundleID) {
  if (!baselineApp_ || !unicode::canonicallyEqual(*baselineApp_, bundleID)) return {};
  baselineApp_.reset();
  return {AutomationAction::restoreBaseline()};
}

std::vector<AutomationAction> AutomationEngine::stateChange(std::optional<bool>& field, bool value,
                                                            RuleTrigger::Kind kind, const Rules& rules) {
  const auto old = field;
  field = value;
  if (old == value) return {};
  const Rule* rule = lastWhere(rules, [&](const Rule& r) {
    if (kind == Kind::powerSource) {
      const auto* trigger = r.trigger.as<RuleTrigger::PowerSource>();
      return trigger && trigger->onBattery == value;
    }
    const auto* trigger = r.trigger.as<RuleTrigger::Focus>();
    return trigger && trigger->isOn == value;
  });
  return firing(rule, !old.has_value()) ? actions(rule) : std::vector<AutomationAction>{};
}

std::vector<AutomationAction> AutomationEngine::screens(bool asleep, const Rules& rules) {
  const bool old = screensAsleep_;
  screensAsleep_ = asleep;
  std::vector<AutomationAction> out;
  if (old != asleep) {
    out = actions(lastWhere(rules, [&](const Rule& r) {
      const auto* trigger = r.trigger.as<RuleTrigger::ScreensSleep>();
      return trigger && trigger->asleep == asleep;
    }));
  }
  std::vector<std::pair<DisplayIdentity, bool>> report;
  report.reserve(sleepOnline_.size());
  for (const auto& display : sleepOnline_) report.emplace_back(display, asleep);
  auto displays = sleepRules(report, rules);
  out.insert(out.end(), displays.begin(), displays.end());
  return out;
}

std::vector<AutomationAction> AutomationEngine::sleepRules(const std::vector<std::pair<DisplayIdentity, bool>>& report,
                                                           const Rules& rules) {
  // A display reported for the first time records its state and changes nothing, so nothing
  // fires at launch.
  std::map<std::size_t, bool> changes;
  std::vector<DisplayIdentity> online;
  online.reserve(report.size());
  for (std::size_t i = 0; i < report.size(); ++i) {
    const auto& [display, asleep] = report[i];
    const auto known = displaysAsleep_.find(display);
    if (known != displaysAsleep_.end() && known->second != asleep) changes[i] = asleep;
    displaysAsleep_[display] = asleep;
    online.push_back(display);
  }
  sleepOnline_ = online;

  std::map<std::size_t, std::size_t> winners;  // display position -> rule position
  for (std::size_t r = 0; r < rules.size(); ++r) {
    const auto* trigger = triggerOf<RuleTrigger::DisplaySleep>(rules[r]);
    if (!trigger) continue;
    const auto position = trigger->display.match(online);
    if (!position) continue;
    const auto change = changes.find(static_cast<std::size_t>(*position));
    if (change != changes.end() && change->second == trigger->asleep) winners[change->first] = r;
  }
  std::vector<std::size_t> firing;
  for (const auto& [position, rule] : winners) firing.push_back(rule);
  std::sort(firing.begin(), firing.end());
  std::vector<AutomationAction> out;
  for (const auto r : firing) {
    auto more = actions(rules[r]);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

std::vector<AutomationAction> AutomationEngine::clock(const DateComponents& now, const Rules& rules) {
  if (lastClock_ == now) return {};
  const bool lookBack = !lastClock_.has_value();
  const auto winner = latestSchedule(rules, now, lastClock_, lookBack);
  lastClock_ = now;
  // Only the single winner is weighed: when it may not fire, no other schedule fires instead.
  if (!winner || !(!lookBack || winner->isNow || winner->rule->atLaunch.value_or(false))) return {};
  return actions(winner->rule);
}

std::optional<AutomationEngine::WallDate> AutomationEngine::wallDate(const DateComponents& c) {
  if (!c.year || !c.month || !c.day || !c.hour || !c.minute) return std::nullopt;
  // Overflowing fields roll over into the next larger one, as a calendar does; values too far
  // out for any calendar give no date.
  constexpr std::int64_t kFieldLimit = 100'000'000;
  for (const auto field : {*c.year, *c.month, *c.day, *c.hour, *c.minute})
    if (field < -kFieldLimit || field > kFieldLimit) return std::nullopt;
  const std::int64_t monthIndex = *c.month - 1;
  const std::int64_t yearCarry = monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12);
  const std::int64_t y = *c.year + yearCarry;
  if (y < -30'000 || y > 30'000) return std::nullopt;
  const auto m = static_cast<unsigned>(monthIndex - yearCarry * 12 + 1);
  const sys_days first = year(static_cast<int>(y)) / month(m) / 1;
  return sys_seconds(first) + days(*c.day - 1) + hours(*c.hour) + minutes(*c.minute);
}

std::optional<AutomationEngine::ScheduleWinner> AutomationEngine::latestSchedule(
    const Rules& rules, const DateComponents& now, const std::optional<DateComponents>& previous, bool lookBack) {
  const auto n = wallDate(now);
  if (!n) {
    // Without a full date only the exact hour and minute can match.
    const Rule* rule = lastWhere(rules, [&](const Rule& r) {
      const auto* trigger = r.trigger.as<RuleTrigger::Schedule>();
      if (!trigger || !now.hour || !now.minute || trigger->hour != *now.hour || trigger->minute != *now.minute)
        return false;
      return trigger->weekdays.empty() || (now.weekday && trigger->weekdays.contains(*now.weekday));
    });
    if (!rule) return std::nullopt;
    return ScheduleWinner{rule, true};
  }

  // Every time after the previous tick up to now counts, at most one day back; a wall clock
  // that went back counts only the current minute.
  sys_seconds start = *n - kMinute;
  const auto p = previous ? wallDate(*previous) : std::nullopt;
  if (p && *p < *n)
    start = std::max(*p, *n - kDay);
  else if (lookBack)
    start = *n - kDay;

  const sys_days today = floor<days>(*n);
  const sys_days yesterday = today - days(1);
  const Rule* best = nullptr;
  sys_seconds bestTime = sys_seconds::min();
  for (const Rule* rule : rules) {
    const auto* trigger = triggerOf<RuleTrigger::Schedule>(rule);
    if (!trigger) continue;
    for (const sys_days day : {today, yesterday}) {
      const auto t = timeOnDay(day, trigger->hour, trigger->minute);
      if (!t || !(start < *t && *t <= *n) || !acceptsWeekday(trigger->weekdays, wallWeekday(*t))) continue;
      if (*t >= bestTime) {
        best = rule;
        bestTime = *t;
      }
      break;
    }
  }
  if (!best) return std::nullopt;
  return ScheduleWinner{best, bestTime == *n};
}

std::vector<AutomationAction> AutomationEngine::displaysChanged(const AutomationEvent::DisplaysChanged& change,
                                                                const Rules& rules) {
  const bool launch = !change.old.has_value();
  auto firingRules = connectionRules(rules, change.old, change.new_);
  const auto modes = modeRules(rules, change.displays, launch);
  firingRules.insert(firingRules.end(), modes.begin(), modes.end());
  std::vector<AutomationAction> out;
  for (const Rule* rule : firingRules) {
    auto more = actions(rule);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

AutomationEngine::Rules AutomationEngine::connectionRules(const Rules& rules,
                                                          const std::optional<std::set<std::string>>& old,
                                                          const std::set<std::string>& now) {
  // At launch every online display counts as connected and every other key as disconnected;
  // for each key only the last fitting rule stays.
  std::map<std::string, std::size_t> winners;  // hardware key -> rule position
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (const auto* connected = triggerOf<RuleTrigger::DisplayConnected>(rules[i])) {
      const auto& key = connected->hardwareKey;
      if (now.contains(key) && !(old && !old->empty() && old->contains(key))) winners[key] = i;
    } else if (const auto* disconnected = triggerOf<RuleTrigger::DisplayDisconnected>(rules[i])) {
      const auto& key = disconnected->hardwareKey;
      if (!now.contains(key) && (!old || (!old->empty() && old->contains(key)))) winners[key] = i;
    }
  }
  std::vector<std::size_t> positions;
  for (const auto& [key, position] : winners) positions.push_back(position);
  std::sort(positions.begin(), positions.end());
  Rules out;
  for (const auto position : positions)
    if (firing(rules[position], !old.has_value())) out.push_back(rules[position]);
  return out;
}

AutomationEngine::Found AutomationEngine::find(const DisplayIdentity& display, const ModeCondition& condition,
                                               const std::vector<OnlineDisplay>& displays) {
  const auto position = display.match(identitiesOf(displays));
  if (!position) return {};
  const auto& online = displays[static_cast<std::size_t>(*position)];
  return {static_cast<std::size_t>(*position), online.mode && condition.matches(*online.mode)};
}

AutomationEngine::Rules AutomationEngine::modeRules(const Rules& rules, const std::vector<OnlineDisplay>& displays,
                                                    bool launch) {
  struct Event {
    bool entered = false;
    std::size_t display = 0;
  };
  std::unordered_map<ModePair, ModeState, ModePairHash> newStates;
  std::unordered_map<ModePair, Event, ModePairHash> events;
  for (const Rule* rule : rules) {
    const auto* trigger = triggerOf<RuleTrigger::DisplayModeChange>(rule);
    if (!trigger) continue;
    const ModePair pair{trigger->display, trigger->condition};
    if (newStates.contains(pair)) continue;

    const Found current = find(pair.display, pair.condition, displays);
    std::optional<ModeState> prior;
    if (const auto known = modeStates_.find(pair); known != modeStates_.end()) {
      prior = known->second;
    } else if (lastDisplays_) {
      // A rule added since the previous change compares with the displays of that change.
      const Found before = find(pair.display, pair.condition, *lastDisplays_);
      prior = ModeState{before.inMode, before.position ? std::optional<bool>(before.inMode) : std::nullopt};
    }
    newStates[pair] = ModeState{current.inMode, current.position ? std::optional<bool>(current.inMode)
                                                                 : (prior ? prior->lastSeenInMode : std::nullopt)};
    if (!current.position || !(prior || launch)) continue;
    if (current.inMode && !(prior && prior->inMode)) {
      events[pair] = Event{true, *current.position};
    } else if (!current.inMode && (!prior || prior->lastSeenInMode == true)) {
      events[pair] = Event{false, *current.position};
    }
  }
  modeStates_ = std::move(newStates);

  std::map<std::pair<std::size_t, bool>, std::size_t> winners;  // (display, entered) -> rule position
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const auto* trigger = triggerOf<RuleTrigger::DisplayModeChange>(rules[i]);
    if (!trigger) continue;
    const auto event = events.find(ModePair{trigger->display, trigger->condition});
    if (event != events.end() && event->second.entered == trigger->entered)
      winners[{event->second.display, trigger->entered}] = i;
  }
  lastDisplays_ = displays;

  std::vector<std::size_t> positions;
  for (const auto& [key, position] : winners) positions.push_back(position);
  std::sort(positions.begin(), positions.end());
  Rules out;
  for (const auto position : positions)
    if (firing(rules[position], launch)) out.push_back(rules[position]);
  return out;
}

std::set<Uuid> AutomationEngine::shadowed(const std::vector<Rule>& rules, std::uint64_t* comparisons) {
  // From the last rule to the first, each checked against the ones after it.
  LaterTriggers later(comparisons);
  std::set<Uuid> out;
  for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule) {
    if (!rule->isEnabled) continue;
    if (later.cover(rule->trigger)) out.insert(rule->id);
    later.add(rule->trigger);
  }
  return out;
}

}  // namespace tarnivox

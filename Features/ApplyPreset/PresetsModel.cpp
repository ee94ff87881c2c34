/*
 * Holds the presets and automation rules, saves them after edits, and applies them to displays
 * through the executor. Edits change a copy of the list, hand it to a setter and then save.
 * Applies, rule events and display work run as jobs of one queue; code inside a job calls
 * applyPreset() or run() directly, since enqueueing and awaiting there would wait for its own
 * turn. Between jobs the model keeps the baseline an application rule restores, settings waiting
 * for absent displays, and modes waiting for a HiDPI backing display.
 */
#include "Features/ApplyPreset/PresetsModel.hpp"

#include <algorithm>
#include <exception>
#include <unordered_set>
#include <utility>

#include "Entities/Common/AssignIfChanged.hpp"
#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {

namespace {

// ["a", "b"]: keys in ascending text order, for the log.
template <class Map>
std::string keyList(const Map& map) {
  std::string out = "[";
  for (const auto& [key, value] : map) {
    // A text longer than the opening bracket already holds a key, so a separator is due.
    if (out.size() > 1) out += ", ";
    out += "\"" + key + "\"";
  }
  return out + "]";
}

std::int64_t count(std::size_t n) { return static_cast<std::int64_t>(n); }

bool isSleepEvent(const AutomationEvent& event) {
  return event.as<AutomationEvent::Screens>() || event.as<AutomationEvent::DisplaysAsleep>();
}

}  // namespace

PresetsModel::PresetsModel(PresetStore& store, PresetExecutor& executor, CommandRunner* runner, Clock& clock,
                           QObject* parent)
    : QObject(parent), store_(store), executor_(executor), runner_(runner), clock_(clock), queue_(clock) {
  // Fills the lists directly instead of through the setters, as nothing can be connected to the
  // signals of an object under construction.
  auto contents = store_.load();
  presets_ = std::move(contents.presets);
  rules_ = std::move(contents.rules);
}

PresetsModel::~PresetsModel() = default;

// MARK: - Observed state

void PresetsModel::setPresets(std::vector<Preset> presets) {
  assignIfChanged(presets_, std::move(presets), [&] { emit presetsChanged(); });
}

void PresetsModel::setRules(std::vector<Rule> rules) {
  assignIfChanged(rules_, std::move(rules), [&] { emit rulesChanged(); });
}

void PresetsModel::setActivePresetID(std::optional<Uuid> id) {
  assignIfChanged(activePresetID_, id, [&] { emit activePresetIDChanged(); });
}

void PresetsModel::setLastApply(Outcome outcome) {
  assignIfChanged(lastApply_, outcome, [&] { emit lastApplyChanged(); });
}

// The pointer leads into presets_ and is good only until that list is replaced; copy the preset
// before a co_await or a call to setPresets().
const Preset* PresetsModel::find(const Uuid& id) const {
  const auto found = std::find_if(presets_.begin(), presets_.end(), [&](const Preset& p) { return p.id == id; });
  return found == presets_.end() ? nullptr : &*found;
}

// MARK: - Editing presets

std::string PresetsModel::uniqueName(const std::string& proposed, const std::optional<Uuid>& excluding) const {
  std::unordered_set<std::string> taken;
  // Names are compared in lower case, and the preset being renamed is left out so that it can keep
  // its own name. If "Evening" and "evening 2" are taken, a new "Evening" becomes "Evening 3".
  for (const auto& preset : presets_)
    if (preset.id != excluding) taken.insert(unicode::lowercased(preset.name));
  if (!taken.contains(unicode::lowercased(proposed))) return proposed;
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = proposed + " " + std::to_string(n);
    if (!taken.contains(unicode::lowercased(candidate))) return candidate;
  }
}

void PresetsModel::save() {
  try {
    store_.save(presets_, rules_);
  } catch (const std::exception& error) {
    // A failed save keeps the edit in memory and skips onChange, so that callback is not told of a
    // save that did not happen.
    log_.error("Save presets failed: {}", error.what());
    return;
  }
  if (onChange) onChange();
}

// For a preset just taken from the displays: it counts as active without being applied, with a
// blank outcome, and settings still waiting from an earlier preset are dropped so that they cannot
// override it later.
void PresetsModel::markSaved(const Uuid& id) {
  setActivePresetID(id);
  setLastApply({});
  pendingReapply_.clear();
  save();
}

Preset PresetsModel::saveCurrent(const std::string& name) {
  Preset preset{Uuid::random(), uniqueName(name, std::nullopt), executor_.currentSettings()};
  auto presets = presets_;
  presets.push_back(preset);
  setPresets(std::move(presets));
  markSaved(preset.id);
  return preset;
}

// The draft is not added to the list; passing it to update() is what stores it, because update()
// appends a preset whose id it does not know.
Preset PresetsModel::draft(const std::string& name) const { return {Uuid::random(), uniqueName(name, std::nullopt), {}}; }

void PresetsModel::update(Preset preset) {
  preset.name = uniqueName(preset.name, preset.id);
  // A display entry with no settings left would apply nothing, so it is not stored.
  std::erase_if(preset.displays, [](const auto& entry) { return entry.second.isEmpty(); });
  auto presets = presets_;
  const auto found = std::find_if(presets.begin(), presets.end(), [&](const Preset& p) { return p.id == preset.id; });
  if (found != presets.end()) *found = preset;
  else presets.push_back(preset);
  setPresets(std::move(presets));
  // Displays still waiting for the active preset must get its edited settings when they return. An
  // entry the edit removed stops waiting; a display the edit added does not start to.
  if (activePresetID_ == preset.id) {
    for (auto it = pendingReapply_.begin(); it != pendingReapply_.end();) {
      const auto entry = preset.displays.find(it->first);
      if (entry == preset.displays.end()) {
        it = pendingReapply_.erase(it);
      } else {
        it->second.settings = entry->second;
        ++it;
      }
    }
  }
  save();
}

void PresetsModel::rename(const Uuid& id, const std::string& name) {
  if (!find(id)) return;
  auto presets = presets_;
  for (auto& preset : presets)
    if (preset.id == id) {
      preset.name = uniqueName(name, id);
      break;
    }
  setPresets(std::move(presets));
  save();
}

std::optional<Preset> PresetsModel::duplicate(const Uuid& id) {
  const auto found = std::find_if(presets_.begin(), presets_.end(), [&](const Preset& p) { return p.id == id; });
  if (found == presets_.end()) return std::nullopt;
  const Preset copy{Uuid::random(), uniqueName(found->name, std::nullopt), found->displays};
  auto presets = presets_;
  // The position is worked out in presets_ and used in the copy, since an iterator belongs to its
  // own vector. A preset at index 1 gets its duplicate at index 2.
  presets.insert(presets.begin() + (found - presets_.begin()) + 1, copy);
  setPresets(std::move(presets));
  save();
  return copy;
}

void PresetsModel::recapture(const Uuid& id) {
  const Preset* found = find(id);
  if (!found) return;
  const auto current = executor_.currentSettings();
  Preset preset = *found;
  // An empty preset takes every display the executor reports. One with entries keeps its choice of
  // displays and fields and only refreshes their values.
  if (preset.displays.empty()) {
    preset.displays = current;
  } else {
    for (auto& [key, stored] : preset.displays) {
      // A display may have come back under another key; its values are read under the live key but
      // stay stored under the preset's own.
      const std::string live = DisplayIdentity::current(key, known_, identities_).value_or(key);
      const auto now = current.find(live);
      // Every field the entry stores takes the display's value now, where the display has one.
      if (now != current.end()) stored = stored.values(now->second).overlaid(stored);
    }
  }
  auto presets = presets_;
  for (auto& element : presets)
    if (element.id == id) element = preset;
  setPresets(std::move(presets));
  markSaved(id);
}

void PresetsModel::move(const Uuid& id, std::int64_t offset) {
  auto presets = presets_;
  if (!move(id, offset, presets)) return;
  setPresets(std::move(presets));
  save();
}

// The id is taken by value, so it outlives the preset it may have been read from.
void PresetsModel::deletePreset(Uuid id) {
  auto presets = presets_;
  std::erase_if(presets, [&](const Preset& p) { return p.id == id; });
  setPresets(std::move(presets));
  std::vector<Rule> rules;
  for (auto rule : rules_) {
    // A rule that also has a command survives without its preset; one that only applied this
    // preset is removed.
    if (rule.presetID == id) {
      if (!rule.command) continue;  // a rule left with nothing to do goes
      rule.presetID.reset();
    }
    rules.push_back(std::move(rule));
  }
  setRules(std::move(rules));
  if (activePresetID_ == id) {
    setActivePresetID(std::nullopt);
    pendingReapply_.clear();
  }
  save();
  // Runs after the lists, the active preset and the store have been dealt with, so the callback
  // sees the model without the preset.
  if (onDelete) onDelete(id);
}

void PresetsModel::reload() {
  auto contents = store_.load();
  setPresets(std::move(contents.presets));
  setRules(std::move(contents.rules));
  // The stored list may no longer contain the active preset, and an active id must not point to
  // nothing.
  if (activePresetID_ && !find(*activePresetID_)) setActivePresetID(std::nullopt);
  if (onChange) onChange();
}

PresetsModel::SettingsMap PresetsModel::currentSettings() { return executor_.currentSettings(); }

// MARK: - Applying

QCoro::Task<std::optional<PresetsModel::Outcome>> PresetsModel::apply(Uuid id) {
  // The job writes into this local through a pointer. That works because the coroutine stays
  // suspended, with its frame alive, until the job has finished. The result is empty when no
  // preset has this id.
  std::optional<Outcome> result;
  auto job = [this, id, &result] { return applyJob(id, &result); };
  co_await queue_.enqueue(job);
  co_return result;
}

// Returns without waiting. The task starts right away and goes on after its handle is dropped, so
// the lambda holds a copy of the id.
void PresetsModel::applyInBackground(Uuid id) {
  (void)enqueueQuietly([this, id] { return applyIgnoringOutcome(id); });
}

QCoro::Task<> PresetsModel::applyIgnoringOutcome(Uuid id) {
  std::optional<Outcome> ignored;
  co_await applyJob(id, &ignored);
}

// The order matters: applyPreset() first records the displays' earlier values in a held baseline,
// and replaceBaseline then puts the preset's values over them. Reversed, the recording would still
// keep the preset's values but add earlier ones only for fields it lacks.
QCoro::Task<> PresetsModel::applyJob(Uuid id, std::optional<Outcome>* result) {
  *result = co_await applyPreset(id);
  // What the user applies while an application rule holds a baseline survives leaving it.
  co_await run(AutomationAction::replaceBaseline(id));
}

QCoro::Task<std::optional<PresetsModel::Outcome>> PresetsModel::applyPreset(Uuid id) {
  const Preset* found = find(id);
  if (!found) {
    log_.error("Apply preset {} skipped: no such preset", id.string());
    co_return std::nullopt;
  }
  // A copy, because the list may be edited while the executor is awaited below.
  const Preset preset = *found;
  log_.notice("Applying preset {}", preset.name);
  const SettingsMap map = resolved(preset.displays);

  std::set<std::string> onlineKeys;
  // Until the first displaysChanged() there is no list of online displays, so the displays the
  // executor reports stand in for it.
  if (online_) {
    onlineKeys = *online_;
  } else {
    for (const auto& [key, settings] : executor_.currentSettings()) onlineKeys.insert(key);
  }
  const Date deadline = clock_.now() + std::chrono::duration_cast<Date::duration>(kReapplyWindow);
  // Only the latest preset may wait for displays; what an earlier one left would otherwise be
  // applied over it on reconnection.
  pendingReapply_.clear();
  for (const auto& [key, settings] : map)
    if (!onlineKeys.contains(key)) pendingReapply_.insert_or_assign(key, PendingReapply{settings, deadline});
  if (!pendingReapply_.empty()) log_.notice("Preset {}: waiting for {}", preset.name, keyList(pendingReapply_));
  const auto offline = count(pendingReapply_.size());

  const auto report = co_await applyHoldingBaseline(map);
  // With three displays in the preset and one of them absent, the total is 3 and offline is 1;
  // issues count what the executor skipped.
  const Outcome outcome{count(map.size()), offline, count(report.skipped.size())};
  // Set before the active id, so a direct listener of activePresetIDChanged already reads this
  // application's outcome.
  setLastApply(outcome);
  setActivePresetID(id);
  if (onApplied) onApplied(preset);
  co_return outcome;
}

// Maps the preset's keys to the keys the displays have now. Exact matches go in first, so an entry
// for an online key beats one that only leads to the same display by identity. A key with no live
// display is kept as it is, which lets applyPreset() count it as offline.
PresetsModel::SettingsMap PresetsModel::resolved(const SettingsMap& settings) const {
  if (!online_) return settings;
  SettingsMap result;
  for (const auto& [key, values] : settings)
    if (online_->contains(key)) result.emplace(key, values);
  // In ascending key order, so the entry whose key sorts first wins a display two entries match.
  for (const auto& [key, values] : settings) {
    if (result.contains(key)) continue;
    const std::string live = DisplayIdentity::current(key, known_, identities_).value_or(key);
    result.try_emplace(live, values);
  }
  return result;
}

QCoro::Task<PresetApplyReport> PresetsModel::applySettings(SettingsMap settings) {
  const auto report = co_await executor_.apply(settings);
  // Read after the apply, because it must show whether the display reports a mode now that HiDPI
  // has been asked for.
  const auto current = executor_.currentSettings();
  for (const auto& [key, values] : settings) {
    // An entry that sets no mode leaves an earlier waiting mode untouched; one that sets a mode
    // either replaces the wait or ends it.
    if (!values.mode) continue;
    const auto now = current.find(key);
    // The HiDPI backing display is not listed yet: the mode waits for it.
    if (values.hiDPI == true && now != current.end() && !now->second.mode) pendingModes_.insert_or_assign(key, *values.mode);
    else pendingModes_.erase(key);
  }
  co_return report;
}

// Records what a change is about to overwrite, then makes it. This has to come before the apply,
// as the old values cannot be read afterwards. Only the fields being changed are recorded, so
// restoring leaves the rest alone.
QCoro::Task<PresetApplyReport> PresetsModel::applyHoldingBaseline(SettingsMap settings) {
  if (baseline_) {
    const auto current = executor_.currentSettings();
    for (const auto& [key, values] : settings) {
      const auto now = current.find(key);
      if (now == current.end()) continue;
      const DisplaySettings before = values.values(now->second);
      auto [held, added] = baseline_->settings.try_emplace(key, before);
      // The value from before the first change while the baseline is held stays.
      if (!added) held->second = held->second.overlaid(before);
    }
  }
  co_return co_await applySettings(std::move(settings));
}

// MARK: - Rules

void PresetsModel::upsert(Rule rule) {
  auto rules = rules_;
  // A known id is replaced in place and keeps its position; an unknown one goes to the end.
  const auto found = std::find_if(rules.begin(), rules.end(), [&](const Rule& r) { return r.id == rule.id; });
  if (found != rules.end()) *found = std::move(rule);
  else rules.push_back(std::move(rule));
  setRules(std::move(rules));
  save();
}

void PresetsModel::deleteRule(const Uuid& id) {
  auto rules = rules_;
  std::erase_if(rules, [&](const Rule& r) { return r.id == id; });
  setRules(std::move(rules));
  save();
}

void PresetsModel::moveRule(const Uuid& id, std::int64_t offset) {
  auto rules = rules_;
  if (!move(id, offset, rules)) return;
  setRules(std::move(rules));
  save();
}

std::optional<Rule> PresetsModel::duplicateRule(const Uuid& id) {
  const auto found = std::find_if(rules_.begin(), rules_.end(), [&](const Rule& r) { return r.id == id; });
  if (found == rules_.end()) return std::nullopt;
  const Rule copy(Uuid::random(), found->isEnabled, found->trigger, found->presetID, found->command, found->atLaunch);
  auto rules = rules_;
  rules.insert(rules.begin() + (found - rules_.begin()) + 1, copy);
  setRules(std::move(rules));
  save();
  return copy;
}

void PresetsModel::runCommand(const std::string& command) {
  // The runner is optional; without one commands are dropped silently.
  if (runner_) runner_->run(command);
}

// Runs the rule whether or not it is enabled. The command follows once the preset's job has
// finished, and does not run if that job throws, since the exception passes to the caller here. A
// preset that no longer exists is only logged, and the command still runs.
QCoro::Task<> PresetsModel::runRule(Uuid id) {
  const auto found = std::find_if(rules_.begin(), rules_.end(), [&](const Rule& r) { return r.id == id; });
  if (found == rules_.end()) co_return;
  const Rule rule = *found;
  log_.notice("Running a rule by hand");
  if (rule.presetID) {
    std::optional<Outcome> ignored;
    auto job = [this, preset = *rule.presetID, &ignored] { return applyJob(preset, &ignored); };
    co_await queue_.enqueue(job);
  }
  if (rule.command) runCommand(*rule.command);
}

QCoro::Task<> PresetsModel::handle(AutomationEvent event) {
  auto job = [this, event] { return automationJob(event); };
  co_await enqueueQuietly(job);
}

// Swallows whatever the job throws, so a failed job does not stop the steps its caller runs next.
QCoro::Task<> PresetsModel::enqueueQuietly(std::function<QCoro::Task<>()> job) {
  try {
    co_await queue_.enqueue(std::move(job));
  } catch (...) {
    // Logged by the queue; nobody waits for this job's answer.
  }
}

QCoro::Task<> PresetsModel::automationJob(AutomationEvent event) {
  // The engine is asked when the job's turn comes, not when the event arrives, so it sees the
  // rules and the state the earlier jobs left.
  const auto actions = engine_.handle(event, rules_);
  const bool sleep = isSleepEvent(event);
  for (const auto& action : actions) {
    // While displays settle, a sleep event's presets wait for the settled displays; its
    // commands run now.
    if (isSettling_ && sleep && action.kind != AutomationAction::Kind::run) {
      heldSleepActions_.push_back(action);
      continue;
    }
    // Awaited one by one inside the same job, so the actions of one event keep their order and no
    // other job starts between them unless the queue's time bound is passed.
    co_await run(action);
  }
}

QCoro::Task<> PresetsModel::run(AutomationAction action) {
  switch (action.kind) {
    case AutomationAction::Kind::apply:
      co_await applyPreset(*action.presetID);
      break;
    case AutomationAction::Kind::replaceBaseline: {
      const Preset* preset = find(*action.presetID);
      if (!baseline_ || !preset) break;
      // The preset's values win over those held, and held fields the preset does not set remain.
      // Leaving the application rule then returns to the user's choice instead of undoing it.
      for (const auto& [key, values] : resolved(preset->displays)) {
        auto [held, added] = baseline_->settings.try_emplace(key, values);
        if (!added) held->second = values.overlaid(held->second);
      }
      baseline_->presetID = action.presetID;
      break;
    }
    case AutomationAction::Kind::run:
      runCommand(action.command);
      break;
    case AutomationAction::Kind::captureBaseline:
      // Starts empty, remembering just the active preset; applyHoldingBaseline() fills in values
      // as displays are changed.
      baseline_ = Baseline{{}, activePresetID_};
      break;
    case AutomationAction::Kind::restoreBaseline: {
      if (!baseline_) break;
      const Baseline held = std::move(*baseline_);
      // Moving out of an optional leaves it engaged, so it is cleared explicitly; otherwise later
      // applies would go on recording into a spent baseline.
      baseline_.reset();
      log_.notice("Restoring the state from before the app rule");
      // Settings of the rule's preset that still wait for a display must not arrive after the
      // earlier state is back.
      pendingReapply_.clear();
      const auto report = co_await applySettings(held.settings);
      setLastApply({count(held.settings.size()), 0, count(report.skipped.size())});
      setActivePresetID(held.presetID);
      break;
    }
  }
}

QCoro::Task<> PresetsModel::restoreBaselineBeforeQuit() {
  auto job = [this] { return quitJob(); };
  co_await enqueueQuietly(job);
}

QCoro::Task<> PresetsModel::quitJob() {
  // No application rule holds a baseline, so there is nothing to put back.
  if (!baseline_) co_return;
  const Baseline held = std::move(*baseline_);
  baseline_.reset();
  // The quit sequence uncovers blackouts and stops the studio itself.
  SettingsMap remaining;
  for (auto [key, values] : held.settings) {
    values.blackout.reset();
    values.studio.reset();
    // An entry that held only blackout or studio settings is empty by now and is left out.
    if (!values.isEmpty()) remaining.emplace(key, values);
  }
  log_.notice("Quitting: restoring the state from before the app rule");
  co_await executor_.apply(std::move(remaining));
}

// MARK: - Display events

QCoro::Task<> PresetsModel::displaysSettled() {
  // The flag must be cleared first, because heldSleepJob() does nothing while displays are
  // settling.
  isSettling_ = false;
  holdLogged_ = false;
  co_await runDisplayWork();
}

QCoro::Task<> PresetsModel::displaysChanged(std::vector<OnlineDisplay> online,
                                            std::map<std::string, DisplayIdentity> known) {
  std::set<std::string> keys;
  identities_.clear();
  for (const auto& display : online) {
    keys.insert(display.identity.hardwareKey);
    identities_.push_back(display.identity);
  }
  known_ = std::move(known);
  // A display that came back under another key is present under its old key too.
  std::set<std::string> present = keys;
  for (const auto& [key, identity] : known_)
    if (DisplayIdentity::current(key, known_, identities_)) present.insert(key);
  // Compares the previous set with the new one, so it has to be queued before present_ is
  // overwritten below. Events pile up here in order until runDisplayWork() takes them.
  heldDisplayEvents_.push_back(AutomationEvent::displaysChanged(present_, present, online));
  online_ = keys;
  present_ = present;

  // Waiting modes are retried even while displays settle; only the reapply and the rules are held
  // back.
  auto retry = [this] { return retryPendingModes(); };
  co_await enqueueQuietly(retry);
  // Checked after the await, so it reflects the state once the retry has had its turn.
  if (isSettling_) {
    // Said when the hold begins: a restore settles after a burst of changes.
    if (!std::exchange(holdLogged_, true)) log_.notice("Display rules held until the display restore settles");
    co_return;
  }
  co_await runDisplayWork();
}

QCoro::Task<> PresetsModel::runDisplayWork() {
  // Displays can settle before the first list of them has arrived; the held events then stay for
  // the next call.
  if (!online_) co_return;
  // Taken out before the first await, so a second call that starts meanwhile cannot run the same
  // events again. Returned displays get their waiting settings first, then come the held sleep
  // actions, then the rules for display changes, whose presets therefore have the last word.
  const auto events = std::exchange(heldDisplayEvents_, {});
  auto reapply = [this] { return reapplyPending(); };
  co_await enqueueQuietly(reapply);
  auto sleepJob = [this] { return heldSleepJob(); };
  co_await enqueueQuietly(sleepJob);
  for (const auto& event : events) {
    auto job = [this, event] { return automationJob(event); };
    co_await enqueueQuietly(job);
  }
}

QCoro::Task<> PresetsModel::heldSleepJob() {
  // Settling may have begun again while this job waited in the queue; the actions then stay held
  // for the next time.
  if (isSettling_) co_return;
  const auto actions = std::exchange(heldSleepActions_, {});
  for (const auto& action : actions) co_await run(action);
}

QCoro::Task<> PresetsModel::retryPendingModes() {
  if (pendingModes_.empty()) co_return;
  const auto current = executor_.currentSettings();
  SettingsMap modes;
  for (auto it = pendingModes_.begin(); it != pendingModes_.end();) {
    const auto now = current.find(it->first);
    // A waiting mode has three outcomes: it is applied once HiDPI is on and a mode is reported,
    // kept while HiDPI is on without one, and dropped when the display is gone or HiDPI is off.
    const bool hiDPI = now != current.end() && now->second.hiDPI == true;
    if (hiDPI && now->second.mode) {
      modes[it->first].mode = it->second;
      it = pendingModes_.erase(it);
    } else if (hiDPI) {
      ++it;  // the backing display is not listed yet
    } else {
      log_.error("Preset mode for {} dropped: display offline or HiDPI off", it->first);
      it = pendingModes_.erase(it);
    }
  }
  if (modes.empty()) co_return;
  log_.notice("Re-applying preset modes on HiDPI backings: {}", keyList(modes));
  // Goes straight to the executor, so this retry neither puts the modes back on the waiting list
  // nor touches the baseline and the last outcome.
  co_await executor_.apply(std::move(modes));
}

QCoro::Task<> PresetsModel::reapplyPending() {
  if (pendingReapply_.empty()) co_return;
  const Date now = clock_.now();
  // Entries past their deadline go first, so a display that returns too late keeps the settings it
  // came with.
  std::erase_if(pendingReapply_, [&](const auto& entry) { return entry.second.until < now; });
  SettingsMap map;
  for (auto it = pendingReapply_.begin(); it != pendingReapply_.end();) {
    const auto live = DisplayIdentity::current(it->first, known_, identities_);
    // Still absent: the entry waits for a later display change within its deadline.
    if (!live) {
      ++it;
      continue;
    }
    map.try_emplace(*live, it->second.settings);
    it = pendingReapply_.erase(it);
  }
  if (map.empty()) co_return;
  log_.notice("Re-applying preset on reconnected displays: {}", keyList(map));
  // Goes through the baseline like a first application, so a display that returns while an
  // application rule is active is restored too when the rule ends.
  const auto report = co_await applyHoldingBaseline(map);
  Outcome outcome = lastApply_;
  // Moves the returned displays out of the offline count: with 2 offline and 1 back, 1 remains.
  // The floor of 0 keeps the count from going negative.
  outcome.offline = std::max<std::int64_t>(0, outcome.offline - count(map.size()));
  outcome.issues += count(report.skipped.size());
  setLastApply(outcome);
}

}  // namespace tarnivox

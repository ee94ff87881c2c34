#pragma once
// The user's presets and rules, and everything that applies them.
//
// Presets and rules live in the presets file (through the PresetStore); every edit saves. Every
// preset application, rule event, display job and the baseline restore at quit runs as a job
// of one first-in, first-out queue, so applications never overlap and each sees the state the
// one before left. Entries of displays that are offline when a preset is applied are applied
// again when the display comes back within 60 s. Display-driven rule work waits while the
// display configuration settles (from displaysUnsettled() to displaysSettled()).
//
// The baseline: while an application rule's preset is in force, the settings from before it
// (per display, per field) and the preset that was active; restored when that application is
// left, and before the application quits.
//
// Main thread only.

#include <QObject>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoroTask>

#include "Entities/Common/Logger.hpp"
#include "Entities/Common/Uuid.hpp"
#include "Entities/Preset/AutomationAction.hpp"
#include "Entities/Preset/AutomationEngine.hpp"
#include "Entities/Preset/AutomationEvent.hpp"
#include "Entities/Preset/OnlineDisplay.hpp"
#include "Entities/Preset/Preset.hpp"
#include "Entities/Preset/Rule.hpp"
#include "Entities/Protection/SavedMode.hpp"
#include "Entities/Restore/DisplayIdentity.hpp"
#include "Entities/Services/Preset/CommandRunner.hpp"
#include "Entities/Services/Preset/PresetExecutor.hpp"
#include "Entities/Services/Preset/PresetStore.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Features/ApplyPreset/PresetJobQueue.hpp"

namespace tarnivox {

// The counts of the last preset application.
struct PresetOutcome {
  std::int64_t displays = 0;  // display entries addressed, after resolution
  std::int64_t offline = 0;   // of those, the ones whose display was not online
  std::int64_t issues = 0;    // settings the executor skipped

  // The preset addressed displays and none was online ("Экраны не подключены").
  bool reachedNone() const { return displays > 0 && offline == displays; }
  // Something was left undone ("Применено частично").
  bool isPartial() const { return offline > 0 || issues > 0; }

  friend bool operator==(const PresetOutcome&, const PresetOutcome&) = default;
};

class PresetsModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(std::vector<tarnivox::Preset> presets READ presets NOTIFY presetsChanged)
  Q_PROPERTY(std::vector<tarnivox::Rule> rules READ rules NOTIFY rulesChanged)
  Q_PROPERTY(std::optional<tarnivox::Uuid> activePresetID READ activePresetID NOTIFY activePresetIDChanged)
  Q_PROPERTY(tarnivox::PresetOutcome lastApply READ lastApply NOTIFY lastApplyChanged)

 public:
  using Outcome = PresetOutcome;
  using SettingsMap = std::map<std::string, DisplaySettings>;

  static constexpr Duration kReapplyWindow = std::chrono::seconds(60);

  struct Baseline {
    SettingsMap settings;          // per display, the values to return to
    std::optional<Uuid> presetID;  // the preset to mark active again
    friend bool operator==(const Baseline&, const Baseline&) = default;
  };
  struct PendingReapply {
    DisplaySettings settings;
    Date until;
    friend bool operator==(const PendingReapply&, const PendingReapply&) = default;
  };

  // Loads the presets file once; saves nothing.
  PresetsModel(PresetStore& store, PresetExecutor& executor, CommandRunner* runner, Clock& clock,
               QObject* parent = nullptr);
  ~PresetsModel() override;

  const std::vector<Preset>& presets() const { return presets_; }
  const std::vector<Rule>& rules() const { return rules_; }
  const std::optional<Uuid>& activePresetID() const { return activePresetID_; }
  const Outcome& lastApply() const { return lastApply_; }

  // Hooks the composition root sets once.
  std::function<void()> onChange;                  // after every successful save and every reload
  std::function<void(const Uuid&)> onDelete;       // at the end of every delete
  std::function<void(const Preset&)> onApplied;    // after every application of a known preset
  bool hasBattery = false;                         // read by the rule editor
  bool knowsFrontmostApplication = true;           // read by the rule editor: application triggers can fire

  // Presets.
  Preset saveCurrent(const std::string& name);
  Preset draft(const std::string& name) const;
  void update(Preset preset);
  void rename(const Uuid& id, const std::string& name);
  std::optional<Preset> duplicate(const Uuid& id);
  void recapture(const Uuid& id);
  void move(const Uuid& id, std::int64_t offset);
  // By value: the id may be one held in the list this replaces.
  void deletePreset(Uuid id);
  void reload();
  SettingsMap currentSettings();
  // Absent when no preset has the id. Returns after this and every earlier job has run; throws
  // what the application threw (the queue goes on).
  QCoro::Task<std::optional<Outcome>> apply(Uuid id);
  // Applies as `apply` does, for a caller that wants no answer (a menu item): the outcome shows
  // in lastApply, a failure only in the log.
  void applyInBackground(Uuid id);

  // Rules.
  void upsert(Rule rule);
  void deleteRule(const Uuid& id);
  void moveRule(const Uuid& id, std::int64_t offset);
  std::optional<Rule> duplicateRule(const Uuid& id);
  QCoro::Task<> runRule(Uuid id);
  // Runs the rules for one event; returns once its job has run. Never throws: a job that fails
  // is logged, and the next event of a feed still reaches the rules.
  QCoro::Task<> handle(AutomationEvent event);
  bool holdsBaseline() const { return baseline_.has_value(); }
  QCoro::Task<> restoreBaselineBeforeQuit();

  // Display events.
  void displaysUnsettled() { isSettling_ = true; }
  QCoro::Task<> displaysSettled();
  QCoro::Task<> displaysChanged(std::vector<OnlineDisplay> online, std::map<std::string, DisplayIdentity> known);

  // State for pages and tests.
  const std::optional<Baseline>& baseline() const { return baseline_; }
  const std::map<std::string, PendingReapply>& pendingReapply() const { return pendingReapply_; }
  const std::map<std::string, SavedMode>& pendingModes() const { return pendingModes_; }
  bool isSettling() const { return isSettling_; }
  std::size_t heldDisplayEvents() const { return heldDisplayEvents_.size(); }
  const std::vector<AutomationAction>& heldSleepActions() const { return heldSleepActions_; }
  const std::optional<std::set<std::string>>& present() const { return present_; }

  // The shared move routine of presets and rules: false when nothing moved.
  template <class T>
  static bool move(const Uuid& id, std::int64_t offset, std::vector<T>& list);

 signals:
  void presetsChanged();
  void rulesChanged();
  void activePresetIDChanged();
  void lastApplyChanged();

 private:
  std::string uniqueName(const std::string& proposed, const std::optional<Uuid>& excluding) const;
  void markSaved(const Uuid& id);
  void save();
  void setPresets(std::vector<Preset> presets);
  void setRules(std::vector<Rule> rules);
  void setActivePresetID(std::optional<Uuid> id);
  void setLastApply(Outcome outcome);
  const Preset* find(const Uuid& id) const;

  // Jobs and their steps (run inside a job).
  QCoro::Task<> applyJob(Uuid id, std::optional<Outcome>* result);
  QCoro::Task<> applyIgnoringOutcome(Uuid id);
  QCoro::Task<std::optional<Outcome>> applyPreset(Uuid id);
  SettingsMap resolved(const SettingsMap& settings) const;
  QCoro::Task<PresetApplyReport> applySettings(SettingsMap settings);
  QCoro::Task<PresetApplyReport> applyHoldingBaseline(SettingsMap settings);
  QCoro::Task<> run(AutomationAction action);
  QCoro::Task<> automationJob(AutomationEvent event);
  QCoro::Task<> quitJob();
  QCoro::Task<> retryPendingModes();
  QCoro::Task<> reapplyPending();
  QCoro::Task<> heldSleepJob();
  QCoro::Task<> runDisplayWork();
  void runCommand(const std::string& command);
  // Queues work that nobody awaits an answer from (rule events, display work, the quit restore):
  // a failed job is logged by the queue, and the work after it goes on.
  QCoro::Task<> enqueueQuietly(std::function<QCoro::Task<>()> job);

  PresetStore& store_;
  PresetExecutor& executor_;
  CommandRunner* runner_;
  Clock& clock_;
  Logger log_{"Presets"};

  std::vector<Preset> presets_;
  std::vector<Rule> rules_;
  std::optional<Uuid> activePresetID_;
  Outcome lastApply_;
  AutomationEngine engine_;
  std::optional<Baseline> baseline_;
  std::optional<std::set<std::string>> online_;
  std::vector<DisplayIdentity> identities_;
  std::map<std::string, DisplayIdentity> known_;
  std::optional<std::set<std::string>> present_;
  std::map<std::string, SavedMode> pendingModes_;
  std::map<std::string, PendingReapply> pendingReapply_;
  bool isSettling_ = false;
  bool holdLogged_ = false;  // the hold was logged in this settle period
  std::vector<AutomationEvent> heldDisplayEvents_;
  std::vector<AutomationAction> heldSleepActions_;
  PresetJobQueue queue_;
};

template <class T>
bool PresetsModel::move(const Uuid& id, std::int64_t offset, std::vector<T>& list) {
  const auto found = std::find_if(list.begin(), list.end(), [&](const T& element) { return element.id == id; });
  if (found == list.end()) return false;
  const auto index = static_cast<std::int64_t>(found - list.begin());
  const auto last = static_cast<std::int64_t>(list.size()) - 1;
  // Far offsets (also ones near the limits of the type) land at an end.
  const std::int64_t target = offset > last - index ? last : offset < -index ? 0 : index + offset;
  if (target == index) return false;
  T element = std::move(*found);
  list.erase(found);
  list.insert(list.begin() + target, std::move(element));
  return true;
}

}  // namespace tarnivox

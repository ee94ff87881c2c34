#pragma once
// What the rule editor edits and computes: a rule taken apart into the fields its controls
// change, the fourteen kinds of trigger in seven categories, the trigger those fields make (or
// none while they are incomplete), the rule they save, and the repairs of the chosen display
// and mode condition when the sheet opens and when the kind changes. Plain state over a snapshot
// of the displays, so tests read it in tables; the sheet's widgets write it and call these.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QString>

#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Display/ModeCondition.hpp"
#include "Entities/Preset/Preset.hpp"
#include "Entities/Preset/Rule.hpp"
#include "Entities/Restore/DisplayIdentity.hpp"

namespace tarnivox {

class DisplayListModel;
class HiDPIModel;

// The displays the editor offers, read once from the display list.
struct RuleEditorDisplays {
  struct Online {
    std::string key;
    std::string name;
    DisplayIdentity identity;
    // Of the display whose modes the condition menu lists: its HiDPI backing while it has one.
    std::vector<DisplayMode> modes;
    std::optional<DisplayMode> current;
  };
  std::vector<Online> online;                    // in the list's order, HiDPI backings left out
  std::map<std::string, std::string> knownNames;  // hardware key → last known name

  static RuleEditorDisplays read(const DisplayListModel& list, const HiDPIModel* hiDPI);
};

// The weekdays Monday first, as calendar numbers (1 Sunday … 7 Saturday) with their labels.
struct Weekday {
  struct Entry {
    std::int64_t number;
    const char* label;
  };
  static const std::vector<Entry> all;
  // The labels of `days` Monday first, joined by ", ": {1, 2} gives "Пн, Вс".
  static QString list(const std::set<std::int64_t>& days);
};

// A display the display menu offers: its hardware key and the text shown for it.
struct RuleDisplayOption {
  std::string key;
  QString name;
  friend bool operator==(const RuleDisplayOption&, const RuleDisplayOption&) = default;
};

class RuleEditorState {
 public:
  enum class Kind {
    connected,
    disconnected,
    modeEntered,
    modeLeft,
    app,
    schedule,
    charging,
    battery,
    focusOn,
    focusOff,
    screensAsleep,
    screensAwake,
    displayAsleep,
    displayAwake,
  };
  enum class Category { display, mode, app, schedule, power, focus, sleep };

  static const std::vector<Category> categories;
  static QString title(Category category);
  static std::vector<Kind> kinds(Category category);
  static QString title(Kind kind);
  static const char* symbol(Kind kind);
  static Category category(Kind kind);
  // What "И при запуске приложения" means for the kind; none where the kind offers no such chip.
  static std::optional<QString> launchCaption(Kind kind);
  // The four kinds that store a display identity rather than a bare hardware key.
  static bool storesIdentity(Kind kind);
  static bool isDisplayKind(Kind kind);

  RuleEditorState(Rule rule, std::vector<Preset> presets, bool hasBattery, RuleEditorDisplays displays);

  Rule original;
  std::vector<Preset> presets;
  RuleEditorDisplays displays;
  bool offersPower = false;
  std::optional<DisplayIdentity> savedIdentity;

  Kind kind = Kind::connected;
  std::string displayKey;
  std::optional<ModeCondition> condition;
  std::optional<std::string> bundleID;
  // The schedule's time as hour and minute, so that a clock change on the day never moves it.
  std::int64_t hour = 9;
  std::int64_t minute = 0;
  std::set<std::int64_t> weekdays;
  std::optional<Uuid> presetID;
  QString command;
  bool atLaunch = false;

  Category category() const { return category(kind); }
  std::optional<QString> launchCaption() const { return launchCaption(kind); }
  // The trigger the fields describe; none while they are incomplete (and "Сохранить" is off).
  std::optional<RuleTrigger> trigger() const;
  // The rule to store; none while the trigger is.
  std::optional<Rule> saved() const;

  const RuleEditorDisplays::Online* onlineDisplay() const;
  std::optional<DisplayIdentity> pickedIdentity() const;
  std::vector<RuleDisplayOption> displayOptions() const;
  std::vector<RuleDisplayOption> modeDisplayOptions() const;
  // The options the display menu of the current kind lists.
  std::vector<RuleDisplayOption> menuOptions() const;

  // Repairs the display and the mode condition for the current kind.
  void settleSelection();
  // The display menu's setter for the two mode kinds: a resolution the new display lacks becomes
  // its current one.
  void pickModeDisplay(const std::string& key);
  // The display menu's setter for the current kind.
  void pickDisplay(const std::string& key);

 private:
  std::vector<DisplayIdentity> onlineIdentities() const;
};

}  // namespace tarnivox

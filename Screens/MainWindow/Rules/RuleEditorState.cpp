/*
 * Translates between a stored rule and the loose fields an editor can change one at a time. The
 * constructor unpacks the rule's trigger into a kind and that kind's fields; trigger() and saved()
 * put them together again and give nothing while something required is missing. The kind decides
 * which fields count, so the others may hold leftovers. settleSelection() and pickDisplay() keep
 * the display and the mode condition in line with what is on offer, using a reading of the
 * displays made beforehand.
 */
#include "Screens/MainWindow/Rules/RuleEditorState.hpp"

#include <algorithm>
#include <utility>

#include <QStringList>

#include "Entities/Common/UnicodeText.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"

namespace tarnivox {

// Takes a snapshot, so the state needs no models afterwards. A display that the HiDPI model calls
// a backing one gets no entry of its own. Its modes are listed under the display it backs, which
// keeps its own key, name and identity.
RuleEditorDisplays RuleEditorDisplays::read(const DisplayListModel& list, const HiDPIModel* hiDPI) {
  RuleEditorDisplays result;
  result.knownNames = list.knownNames();
  for (const auto& display : list.displays()) {
    if (hiDPI && hiDPI->isBacking(display.id())) continue;
    Online online{list.hardwareKey(display.id()), display.name(), list.identity(display), {}, display.currentMode()};
    // Stays the display itself when there is no HiDPI model or no backing display, so the modes
    // are then its own. The current mode is read from the same source as the list, replacing the
    // one set above.
    auto modesDisplay = display;
    if (hiDPI)
      if (auto backing = hiDPI->backingDisplay(display.id())) modesDisplay = std::move(*backing);
    online.modes = list.modes(modesDisplay.id());
    online.current = modesDisplay.currentMode();
    result.online.push_back(std::move(online));
  }
  return result;
}

// Two orders meet here: the entries run from Monday to Sunday for showing, while the numbers,
// which rules store, start with Sunday as 1.
const std::vector<Weekday::Entry> Weekday::all = {{2, "Пн"}, {3, "Вт"}, {4, "Ср"}, {5, "Чт"},
                                                  {6, "Пт"}, {7, "Сб"}, {1, "Вс"}};

// Walks the table rather than the set, so the labels come out Monday first: {1, 2} gives "Пн, Вс",
// though 1 sorts first in the set. No days give an empty text.
QString Weekday::list(const std::set<std::int64_t>& days) {
  QStringList labels;
  for (const auto& day : all)
    if (days.contains(day.number)) labels.push_back(QString::fromUtf8(day.label));
  return labels.join(QStringLiteral(", "));
}

using Kind = RuleEditorState::Kind;
using Category = RuleEditorState::Category;

// Sets the order of the tiles and the order in which category() searches.
const std::vector<Category> RuleEditorState::categories = {Category::display, Category::mode,  Category::app,
                                                           Category::schedule, Category::power, Category::focus,
                                                           Category::sleep};

QString RuleEditorState::title(Category category) {
  switch (category) {
    case Category::display: return QStringLiteral("Экран");
    case Category::mode: return QStringLiteral("Разрешение");
    case Category::app: return QStringLiteral("Приложение");
    case Category::schedule: return QStringLiteral("Время");
    case Category::power: return QStringLiteral("Питание");
    case Category::focus: return QStringLiteral("Не беспокоить");
    case Category::sleep: return QStringLiteral("Сон");
  }
  return {};
}

// The first kind of each list is the one a click on its tile selects. Each kind belongs to exactly
// one list, and category() relies on that: a kind left out here would count as a display kind.
std::vector<Kind> RuleEditorState::kinds(Category category) {
  switch (category) {
    case Category::display: return {Kind::connected, Kind::disconnected};
    case Category::mode: return {Kind::modeEntered, Kind::modeLeft};
    case Category::app: return {Kind::app};
    case Category::schedule: return {Kind::schedule};
    case Category::power: return {Kind::charging, Kind::battery};
    case Category::focus: return {Kind::focusOn, Kind::focusOff};
    case Category::sleep: return {Kind::screensAsleep, Kind::screensAwake, Kind::displayAsleep, Kind::displayAwake};
  }
  return {};
}

// Used on the chips and, for kinds with nothing to pick, as the token in the sentence. The plural
// "Экраны" titles belong to the kinds that name no display, the singular "Экран" ones to those
// about a chosen display.
QString RuleEditorState::title(Kind kind) {
  switch (kind) {
    case Kind::connected: return QStringLiteral("Подключён экран");
    case Kind::disconnected: return QStringLiteral("Отключён экран");
    case Kind::modeEntered: return QStringLiteral("Установлено разрешение");
    case Kind::modeLeft: return QStringLiteral("Сменилось разрешение");
    case Kind::app: return QStringLiteral("Открыто приложение");
    case Kind::schedule: return QStringLiteral("По расписанию");
    case Kind::charging: return QStringLiteral("На зарядке");
    case Kind::battery: return QStringLiteral("От батареи");
    case Kind::focusOn: return QStringLiteral("Включено «Не беспокоить»");
    case Kind::focusOff: return QStringLiteral("Выключено «Не беспокоить»");
    case Kind::screensAsleep: return QStringLiteral("Экраны погасли");
    case Kind::screensAwake: return QStringLiteral("Экраны включились");
    case Kind::displayAsleep: return QStringLiteral("Экран погас");
    case Kind::displayAwake: return QStringLiteral("Экран включился");
  }
  return {};
}

const char* RuleEditorState::symbol(Kind kind) {
  switch (kind) {
    case Kind::connected:
    case Kind::disconnected: return "display";
    case Kind::modeEntered:
    case Kind::modeLeft: return "aspectratio";
    case Kind::app: return "app";
    case Kind::schedule: return "clock";
    case Kind::charging: return "powerplug";
    case Kind::battery: return "battery.50percent";
    case Kind::focusOn: return "moon.fill";
    case Kind::focusOff: return "moon";
    case Kind::screensAsleep:
    case Kind::displayAsleep: return "moon.zzz";
    case Kind::screensAwake:
    case Kind::displayAwake: return "sun.max";
  }
  return "";
}

// Searches the lists of kinds() instead of keeping a second table that could disagree with them.
// For battery it passes four categories and stops at power.
Category RuleEditorState::category(Kind kind) {
  for (const auto category : categories) {
    const auto list = kinds(category);
    if (std::find(list.begin(), list.end(), kind) != list.end()) return category;
  }
  return Category::display;
}

// Having no caption also means that the kind cannot be applied at launch: the editor hides the
// chip by it, and saved() drops the flag.
std::optional<QString> RuleEditorState::launchCaption(Kind kind) {
  switch (kind) {
    case Kind::connected: return QStringLiteral("Если экран уже подключён, когда приложение запускается");
    case Kind::disconnected: return QStringLiteral("Если экран не подключён, когда приложение запускается");
    case Kind::modeEntered: return QStringLiteral("Если экран уже в этом режиме, когда приложение запускается");
    case Kind::modeLeft: return QStringLiteral("Если экран подключён в другом режиме, когда приложение запускается");
    case Kind::schedule:
      return QStringLiteral("Если приложение запускается позже этого времени, но раньше следующего расписания");
    case Kind::charging:
    case Kind::battery:
    case Kind::focusOn:
    case Kind::focusOff: return QStringLiteral("Если так уже есть, когда приложение запускается");
    case Kind::app:
    case Kind::screensAsleep:
    case Kind::screensAwake:
    case Kind::displayAsleep:
    case Kind::displayAwake: return std::nullopt;
  }
  return std::nullopt;
}

// Triggers of these kinds carry a whole DisplayIdentity, not just a hardware key. Their display
// must therefore be connected or remembered from the rule; a known name alone is not enough.
bool RuleEditorState::storesIdentity(Kind kind) {
  return kind == Kind::modeEntered || kind == Kind::modeLeft || kind == Kind::displayAsleep ||
         kind == Kind::displayAwake;
}

// Tells settleSelection() which kinds need a display at all.
bool RuleEditorState::isDisplayKind(Kind kind) {
  return storesIdentity(kind) || kind == Kind::connected || kind == Kind::disconnected;
}

// Fills only the fields of the trigger the rule has. The body reads from original because the rule
// argument has already been moved from.
RuleEditorState::RuleEditorState(Rule rule, std::vector<Preset> presets, bool hasBattery, RuleEditorDisplays displays)
    : original(std::move(rule)), presets(std::move(presets)), displays(std::move(displays)), offersPower(hasBattery) {
  const auto& trigger = original.trigger;
  if (const auto* connected = trigger.as<RuleTrigger::DisplayConnected>()) {
    kind = Kind::connected;
    displayKey = connected->hardwareKey;
  } else if (const auto* disconnected = trigger.as<RuleTrigger::DisplayDisconnected>()) {
    kind = Kind::disconnected;
    displayKey = disconnected->hardwareKey;
  } else if (const auto* mode = trigger.as<RuleTrigger::DisplayModeChange>()) {
    kind = mode->entered ? Kind::modeEntered : Kind::modeLeft;
    // The key marks the selection, which the user may change. The identity below it remembers the
    // display the rule was made for, so that it can be recognised or kept when saving.
    displayKey = mode->display.hardwareKey;
    condition = mode->condition;
    savedIdentity = mode->display;
  } else if (const auto* app = trigger.as<RuleTrigger::AppActivated>()) {
    kind = Kind::app;
    bundleID = app->bundleID;
  } else if (const auto* schedule = trigger.as<RuleTrigger::Schedule>()) {
    kind = Kind::schedule;
    hour = schedule->hour;
    minute = schedule->minute;
    weekdays = schedule->weekdays;
  } else if (const auto* power = trigger.as<RuleTrigger::PowerSource>()) {
    kind = power->onBattery ? Kind::battery : Kind::charging;
    // An existing power rule must show its own category even on a machine without a battery.
    offersPower = true;
  } else if (const auto* focus = trigger.as<RuleTrigger::Focus>()) {
    kind = focus->isOn ? Kind::focusOn : Kind::focusOff;
  } else if (const auto* sleep = trigger.as<RuleTrigger::ScreensSleep>()) {
    kind = sleep->asleep ? Kind::screensAsleep : Kind::screensAwake;
  } else if (const auto* display = trigger.as<RuleTrigger::DisplaySleep>()) {
    kind = display->asleep ? Kind::displayAsleep : Kind::displayAwake;
    displayKey = display->display.hardwareKey;
    savedIdentity = display->display;
  }
  presetID = original.presetID;
  // A missing command becomes empty text and a missing launch flag becomes false; saved() turns
  // both back into missing values.
  command = QString::fromStdString(original.command.value_or(""));
  atLaunch = original.atLaunch.value_or(false);
}

// Builds the trigger and serves as the test for a complete rule, since the editor enables Save by
// whether it has a value. The action is checked first: a rule needs a preset or a command that is
// more than white space.
std::optional<RuleTrigger> RuleEditorState::trigger() const {
  if (presetID) {
    // The chosen id must be among the presets handed to the constructor. When a preset is chosen
    // the command is optional and is not looked at.
    const auto found =
        std::find_if(presets.begin(), presets.end(), [&](const Preset& preset) { return preset.id == *presetID; });
    if (found == presets.end()) return std::nullopt;
  } else if (unicode::trimmingWhiteSpace(command.toStdString()).empty()) {
    return std::nullopt;
  }
  switch (kind) {
    case Kind::connected:
      // An empty key stands for no display chosen, which is what settleSelection() leaves when
      // there is none to offer.
      if (displayKey.empty()) return std::nullopt;
      return RuleTrigger::displayConnected(displayKey);
    case Kind::disconnected:
      if (displayKey.empty()) return std::nullopt;
      return RuleTrigger::displayDisconnected(displayKey);
    case Kind::modeEntered:
    case Kind::modeLeft: {
      // A mode rule needs both parts. A display known only by name yields no identity, so it
      // cannot complete the rule.
      auto identity = pickedIdentity();
      if (!identity || !condition) return std::nullopt;
      return RuleTrigger::displayMode(std::move(*identity), *condition, kind == Kind::modeEntered);
    }
    case Kind::app:
      if (!bundleID) return std::nullopt;
      return RuleTrigger::appActivated(*bundleID);
    // Needs no check: the time has a value from the start, and an empty set of weekdays means
    // every day.
    case Kind::schedule: return RuleTrigger::schedule(hour, minute, weekdays);
    case Kind::charging: return RuleTrigger::powerSource(false);
    case Kind::battery: return RuleTrigger::powerSource(true);
    case Kind::focusOn: return RuleTrigger::focus(true);
    case Kind::focusOff: return RuleTrigger::focus(false);
    case Kind::screensAsleep: return RuleTrigger::screensSleep(true);
    case Kind::screensAwake: return RuleTrigger::screensSleep(false);
    case Kind::displayAsleep:
    case Kind::displayAwake: {
      auto identity = pickedIdentity();
      if (!identity) return std::nullopt;
      return RuleTrigger::displaySleep(std::move(*identity), kind == Kind::displayAsleep);
    }
  }
  return std::nullopt;
}

// Keeps the original's id and enabled flag, so the result stands for the same rule. The command is
// trimmed: "  ls " is stored as "ls", and a blank one as no command. The launch flag is stored as
// true or left out, and a flag ticked under another kind is dropped if the present kind has no
// caption for it.
std::optional<Rule> RuleEditorState::saved() const {
  auto built = trigger();
  if (!built) return std::nullopt;
  const auto trimmed = std::string(unicode::trimmingWhiteSpace(command.toStdString()));
  return Rule(original.id, original.isEnabled, std::move(*built), presetID,
              trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed),
              launchCaption() && atLaunch ? std::optional<bool>(true) : std::nullopt);
}

// Points into displays.online, so the result must not be kept past a change of that list. Null
// means the chosen display is not connected.
const RuleEditorDisplays::Online* RuleEditorState::onlineDisplay() const {
  for (const auto& online : displays.online)
    if (online.key == displayKey) return &online;
  return nullptr;
}

// Keeps the order of displays.online, because the index that match() returns is used on that list
// in settleSelection().
std::vector<DisplayIdentity> RuleEditorState::onlineIdentities() const {
  std::vector<DisplayIdentity> identities;
  for (const auto& online : displays.online) identities.push_back(online.identity);
  return identities;
}

// Chooses the identity to store. For a connected display it is the remembered one if that still
// matches, otherwise the display's own. For a disconnected one only the remembered identity will
// do, and only under the same key, so a newly picked key cannot be saved with another display's
// identity.
std::optional<DisplayIdentity> RuleEditorState::pickedIdentity() const {
  if (const auto* online = onlineDisplay()) {
    // The remembered identity survives saving again while it still stands for this display.
    if (savedIdentity && savedIdentity->match({online->identity})) return savedIdentity;
    return online->identity;
  }
  if (savedIdentity && savedIdentity->hardwareKey == displayKey) return savedIdentity;
  return std::nullopt;
}

// Connected displays come first in their own order, then known ones by name, then the chosen key
// if neither had it. With A connected, A and B known and C chosen, the list is A, B and C as
// "Неизвестный экран".
std::vector<RuleDisplayOption> RuleEditorState::displayOptions() const {
  std::vector<RuleDisplayOption> options;
  // Looks through the options gathered so far, which keeps a connected display from appearing
  // again under its known name.
  const auto has = [&](const std::string& key) {
    return std::any_of(options.begin(), options.end(), [&](const RuleDisplayOption& o) { return o.key == key; });
  };
  for (const auto& online : displays.online) options.push_back({online.key, QString::fromStdString(online.name)});
  // Known names by code points of their composed forms, whatever the locale.
  std::vector<std::pair<std::string, std::string>> known;
  for (const auto& [key, name] : displays.knownNames) known.emplace_back(key, unicode::canonicalForm(name));
  // Compares as UCS-4 because QString orders by UTF-16 units, where characters beyond U+FFFF would
  // sort before some below it. The stable sort leaves equal names in the order of knownNames.
  std::stable_sort(known.begin(), known.end(), [](const auto& a, const auto& b) {
    return QString::fromStdString(a.second).toUcs4() < QString::fromStdString(b.second).toUcs4();
  });
  // The composed form served for sorting only; the label is the name as stored. The key came from
  // the same map, so at() finds it.
  for (const auto& [key, name] : known)
    if (!has(key)) options.push_back({key, QString::fromStdString(displays.knownNames.at(key))});
  if (!displayKey.empty() && !has(displayKey)) options.push_back({displayKey, QStringLiteral("Неизвестный экран")});
  return options;
}

// Lists only displays with an identity to store: the connected ones, and the remembered one if it
// matches none of them. If it does match, perhaps under another key, it is already in the list and
// is not added twice.
std::vector<RuleDisplayOption> RuleEditorState::modeDisplayOptions() const {
  std::vector<RuleDisplayOption> options;
  for (const auto& online : displays.online) options.push_back({online.key, QString::fromStdString(online.name)});
  if (savedIdentity && !savedIdentity->match(onlineIdentities())) {
    const auto known = displays.knownNames.find(savedIdentity->hardwareKey);
    // The current known name goes before the one kept in the identity, which may be older.
    const auto& name = known != displays.knownNames.end() ? known->second : savedIdentity->name;
    options.push_back({savedIdentity->hardwareKey, QString::fromStdString(name) + QStringLiteral(" — не подключён")});
  }
  return options;
}

std::vector<RuleDisplayOption> RuleEditorState::menuOptions() const {
  return storesIdentity(kind) ? modeDisplayOptions() : displayOptions();
}

// Makes the chosen display one that the menu offers, and gives a mode kind a condition. Connection
// kinds offer the chosen key whatever it is, so only an empty one is replaced there. A switch to a
// mode kind can change it: a display known just by name is not offered, and the first option takes
// its place.
void RuleEditorState::settleSelection() {
  if (!isDisplayKind(kind)) return;
  const auto options = menuOptions();
  const bool offered = std::any_of(options.begin(), options.end(),
                                   [&](const RuleDisplayOption& option) { return option.key == displayKey; });
  if (!offered) {
    std::optional<std::int64_t> back;
    // The remembered display may have come back under another key.
    if (storesIdentity(kind) && savedIdentity) back = savedIdentity->match(onlineIdentities());
    // The index is valid for displays.online because onlineIdentities() lists the same displays in
    // the same order.
    if (back)
      displayKey = displays.online[static_cast<std::size_t>(*back)].key;
    else
      displayKey = options.empty() ? std::string() : options.front().key;
  }
  // Comes after the display is settled, since the proposal is that display's current resolution.
  // If it has none, the first aspect ratio is used. A condition already set is kept, so going from
  // "entered" to "left" and back does not lose it.
  if ((kind == Kind::modeEntered || kind == Kind::modeLeft) && !condition) {
    const auto* online = onlineDisplay();
    if (online && online->current)
      condition = ModeCondition::resolution(online->current->pixelWidth, online->current->pixelHeight);
    else if (!ModeCondition::aspects.empty())
      condition = ModeCondition::aspects.front();
  }
}

// Keeps the condition where it can still apply: an aspect ratio suits whichever display is picked,
// and a resolution stays if the new display offers it or is not connected. Otherwise the display's
// current resolution replaces it: 3840×2160 becomes 1920×1080 on a display that is at 1920×1080
// and has no larger mode. Without a current mode it stays.
void RuleEditorState::pickModeDisplay(const std::string& key) {
  displayKey = key;
  if (!condition || condition->kind() == ModeCondition::Kind::aspectAtLeast) return;
  const auto* online = onlineDisplay();
  if (!online) return;
  const auto offered = ModeCondition::resolutions(online->modes);
  if (std::find(offered.begin(), offered.end(), *condition) != offered.end()) return;
  if (online->current) condition = ModeCondition::resolution(online->current->pixelWidth, online->current->pixelHeight);
}

// Only the mode kinds have a condition that depends on the display; for the others the key is the
// whole choice.
void RuleEditorState::pickDisplay(const std::string& key) {
  if (kind == Kind::modeEntered || kind == Kind::modeLeft)
    pickModeDisplay(key);
  else
    displayKey = key;
}

}  // namespace tarnivox

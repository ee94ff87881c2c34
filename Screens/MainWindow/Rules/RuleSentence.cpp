/*
 * Turns a rule into an ordered list of words, chips and an arrow that a view can draw or that can
 * be flattened to plain text. The trigger comes first, then the launch words, the arrow, and the
 * preset and command. Names of displays come from a map the caller passes and names of apps from a
 * lookup function, so the sentence can be built without live displays or installed apps. The
 * functions keep no state between calls.
 */
#include "Screens/MainWindow/Rules/RuleSentence.hpp"

#include <QFile>
#include <QIcon>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include "Entities/Common/UnicodeText.hpp"
#include "Screens/MainWindow/Rules/RuleEditorState.hpp"

namespace tarnivox {

namespace {

// The braces fill the part's fields in the order they are declared, here, in chip() and for the
// arrow in parts(); reordering the struct means changing all three.
RuleSentencePart word(QString text) { return {RuleSentencePart::Type::word, std::move(text), {}, false, false, {}, {}}; }

// Tinted unless told otherwise: the trigger's chips keep the default, and those of the preset and
// the command pass false.
RuleSentencePart chip(std::string symbol, QString label, bool tinted = true) {
  return {RuleSentencePart::Type::token, std::move(label), std::move(symbol), tinted, false, {}, {}};
}

// A bare key carries no name of its own, so a display missing from the map gets a general label.
QString nameByKey(const std::string& key, const std::map<std::string, std::string>& knownNames) {
  const auto found = knownNames.find(key);
  return found != knownNames.end() ? QString::fromStdString(found->second) : QStringLiteral("Неизвестный экран");
}

// The map's name wins because it is the last known one; the name stored in the rule's identity is
// used when the key is missing there.
QString nameByIdentity(const DisplayIdentity& identity, const std::map<std::string, std::string>& knownNames) {
  const auto found = knownNames.find(identity.hardwareKey);
  return QString::fromStdString(found != knownNames.end() ? found->second : identity.name);
}

}  // namespace

// Takes the id as the file name of a desktop entry in the applications folders. If there is no
// such file, the id itself serves as the name, with no icon.
AppInfo AppInfo::find(const std::string& id) {
  const auto file = QString::fromStdString(id);
  const auto path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, file);
  if (id.empty() || path.isEmpty()) return {file, std::nullopt};
  // The name is the file name without its suffix, which is 8 characters long: "firefox.desktop"
  // gives "firefox".
  AppInfo info{file.endsWith(QStringLiteral(".desktop")) ? file.chopped(8) : file, std::nullopt};
  QSettings entry(path, QSettings::IniFormat);
  const auto iconName = entry.value(QStringLiteral("Desktop Entry/Icon")).toString();
  if (!iconName.isEmpty()) {
    // The Icon entry may be a path to an image or the name of an icon in the theme, so an existing
    // file is tried first. If neither yields an icon, info.icon stays empty.
    const auto icon = QFile::exists(iconName) ? QIcon(iconName) : QIcon::fromTheme(iconName);
    if (!icon.isNull()) info.icon = icon.pixmap(32, 32);
  }
  return info;
}

// Tries the trigger's kinds one after another; as<>() gives a pointer only for the kind the
// trigger holds, so one branch answers. A new kind needs its own branch here, or its sentence will
// have no condition.
std::vector<RuleSentencePart> RuleSentence::trigger(const RuleTrigger& trigger,
                                                    const std::map<std::string, std::string>& knownNames,
                                                    const AppLookup& app) {
  if (const auto* connected = trigger.as<RuleTrigger::DisplayConnected>())
    return {word(QStringLiteral("Когда подключён")), chip("display", nameByKey(connected->hardwareKey, knownNames))};
  if (const auto* disconnected = trigger.as<RuleTrigger::DisplayDisconnected>())
    return {word(QStringLiteral("Когда отключён")), chip("display", nameByKey(disconnected->hardwareKey, knownNames))};
  // Reads as word, display, word, mode; `entered` only changes the second word, between a mode
  // being set and being left.
  if (const auto* mode = trigger.as<RuleTrigger::DisplayModeChange>())
    return {word(QStringLiteral("Когда на")), chip("display", nameByIdentity(mode->display, knownNames)),
            word(mode->entered ? QStringLiteral("установлено разрешение") : QStringLiteral("сменилось разрешение с")),
            chip("aspectratio", QString::fromStdString(mode->condition.title()))};
  if (const auto* activated = trigger.as<RuleTrigger::AppActivated>()) {
    const auto info = app(activated->bundleID);
    auto token = chip("app", info.name);
    // The chip keeps the "app" symbol beside the icon, so there is still something to draw when
    // the lookup found no icon.
    token.icon = info.icon;
    return {word(QStringLiteral("Когда активно")), token};
  }
  // An empty set of weekdays means every day, and then the days are left out of the chip. With
  // 9:05 and {1, 2} the result is "В" and "9:05 · Пн, Вс".
  if (const auto* schedule = trigger.as<RuleTrigger::Schedule>())
    return {word(schedule->weekdays.empty() ? QStringLiteral("Каждый день в") : QStringLiteral("В")),
            chip("clock", scheduleLabel(schedule->hour, schedule->minute, schedule->weekdays))};
  if (const auto* power = trigger.as<RuleTrigger::PowerSource>())
    return {word(QStringLiteral("Когда")), power->onBattery
                                               ? chip("battery.50percent", QStringLiteral("От батареи"))
                                               : chip("powerplug", QStringLiteral("На зарядке"))};
  if (const auto* focus = trigger.as<RuleTrigger::Focus>())
    return {word(QStringLiteral("Когда")), focus->isOn ? chip("moon.fill", QStringLiteral("Включено «Не беспокоить»"))
                                                       : chip("moon", QStringLiteral("Выключено «Не беспокоить»"))};
  if (const auto* sleep = trigger.as<RuleTrigger::ScreensSleep>())
    return {word(QStringLiteral("Когда")), sleep->asleep ? chip("moon.zzz", QStringLiteral("Экраны погасли"))
                                                         : chip("sun.max", QStringLiteral("Экраны включились"))};
  if (const auto* display = trigger.as<RuleTrigger::DisplaySleep>())
    return {word(display->asleep ? QStringLiteral("Когда погас экран") : QStringLiteral("Когда включился экран")),
            chip(display->asleep ? "moon.zzz" : "sun.max", nameByIdentity(display->display, knownNames))};
  // No kind matched: the list is empty, and parts() then begins with the launch words or the
  // arrow.
  return {};
}

std::vector<RuleSentencePart> RuleSentence::parts(const Rule& rule, const std::vector<Preset>& presets,
                                                  const std::map<std::string, std::string>& knownNames,
                                                  const AppLookup& app) {
  auto result = trigger(rule.trigger, knownNames, app);
  // atLaunch is optional, and a rule without a value reads like one where it is false.
  if (rule.atLaunch.value_or(false)) result.push_back(word(QStringLiteral("и при запуске")));
  result.push_back({RuleSentencePart::Type::arrow, QStringLiteral("→"), "arrow.right", false, false, {}, {}});
  // Looks the preset up by id to show its current name. If the list has no such preset, no chip is
  // added, and a rule without a command then ends at the arrow.
  if (rule.presetID)
    for (const auto& preset : presets)
      if (preset.id == *rule.presetID) {
        result.push_back(
            chip("rectangle.stack", QStringLiteral("Пресет «%1»").arg(QString::fromStdString(preset.name)), false));
        break;
      }
  // Not an alternative to the preset: a rule with both shows the preset first, then the command.
  // The tooltip holds the whole command, since the label may be cut.
  if (rule.command) {
    auto token = chip("terminal", commandLabel(*rule.command), false);
    token.isCommand = true;
    token.tooltip = QString::fromStdString(*rule.command);
    result.push_back(std::move(token));
  }
  return result;
}

// Labels have at most 40 characters: a command of 40 stays whole, and one of 41 becomes its first
// 39 and "…". Counting and cutting go by the pieces of unicode::characters, not by bytes, as a
// byte cut could split a Cyrillic letter, which takes two in UTF-8.
QString RuleSentence::commandLabel(const std::string& command) {
  const auto characters = unicode::characters(command);
  if (characters.size() < 41) return QString::fromStdString(command);
  std::string shortened;
  for (std::size_t i = 0; i < 39; ++i) shortened += characters[i];
  return QString::fromStdString(shortened) + QStringLiteral("…");
}

QString RuleSentence::scheduleLabel(std::int64_t hour, std::int64_t minute, const std::set<std::int64_t>& weekdays) {
  // Only the minute is padded, to two digits: hour 9 and minute 5 give "9:05".
  auto label = QStringLiteral("%1:%2").arg(hour).arg(minute, 2, 10, QLatin1Char('0'));
  if (!weekdays.empty()) label += QStringLiteral(" · ") + Weekday::list(weekdays);
  return label;
}

// Chips go in brackets, words and the arrow stay bare, and single spaces join them: "Когда активно
// [firefox] → [Пресет «Работа»]".
QString RuleSentence::text(const std::vector<RuleSentencePart>& parts) {
  QStringList words;
  for (const auto& part : parts)
    words.push_back(part.type == RuleSentencePart::Type::token ? QStringLiteral("[%1]").arg(part.text) : part.text);
  return words.join(QLatin1Char(' '));
}

}  // namespace tarnivox

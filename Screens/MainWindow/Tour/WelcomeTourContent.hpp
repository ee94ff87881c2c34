#pragma once
// What the welcome tour shows and how it moves between its steps, apart from any drawing: the
// steps in order, their titles and paragraphs, the footer's buttons on each step, the dots'
// names and what each key does. The tour widget only draws these; tests read them in tables.

#include <array>
#include <optional>
#include <string_view>

#include <QString>

#include "Entities/Hotkey/KeyCombo.hpp"

namespace tarnivox::WelcomeTourContent {

enum class Step { panel = 0, desk = 1, displays = 2, remember = 3, presets = 4, features = 5, setup = 6 };
inline constexpr int stepCount = 7;
inline constexpr std::array<Step, stepCount> allSteps{Step::panel,   Step::desk,     Step::displays, Step::remember,
                                                      Step::presets, Step::features, Step::setup};

// The step with raw value `raw`; none outside 0…6.
std::optional<Step> step(int raw);
// The step `offset` steps from `from`; none when that leaves the steps.
std::optional<Step> moved(Step from, int offset);

// What the tour tells of this desktop: whether it shows a system tray, the keys that open the
// «Пульт» (none while no combination does), and why each of the two features of the features
// step is unavailable here (empty while it is available).
struct Desktop {
  bool hasSystemTray = true;
  std::optional<QString> panelKeys = QString::fromStdString(KeyCombo::controlPanel.label());
  QString virtualScreensUnavailable;
  QString studioUnavailable;
};

struct Heading {
  QString title;
  QString paragraph;
};
Heading heading(Step step, const Desktop& desktop = {});

// The two cards of the features step: an unavailable feature's caption is its reason.
struct Feature {
  QString title;
  QString caption;
  bool available = true;
};
std::array<Feature, 2> features(const Desktop& desktop = {});

// Which footer buttons a step shows: "Пропустить", "Назад", and "Начать" in place of "Дальше".
struct Buttons {
  bool skip;
  bool back;
  bool start;
};
Buttons buttons(Step step);

// A dot's accessible name: "Шаг 4 из 7" for the fourth.
QString dotName(Step step);

// What a key does on a step.
enum class Key { escape, enter, left, right };
enum class Outcome { nothing, done, back, forward };
Outcome onKey(Step step, Key key);

// The setup step's switches.
inline constexpr std::string_view rememberKey = "rememberDisplaySettings";
inline const QString launchTitle = QStringLiteral("Открывать при входе в систему");
inline const QString launchCaption =
    QStringLiteral("Правила и восстановление экранов работают, только пока приложение запущено");
inline const QString rememberTitle = QStringLiteral("Запоминать настройки экранов");
inline const QString rememberCaption = QStringLiteral("Вернёт зеркалирование и расположение после сна и переподключения");

}  // namespace tarnivox::WelcomeTourContent

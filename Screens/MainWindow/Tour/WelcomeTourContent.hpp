#pragma once
// What the welcome tour shows and how it moves between its steps, apart from any drawing: the
// steps in order, their titles and paragraphs, the footer's buttons on each step, the dots'
// names and what each key does. The tour widget only draws these; tests read them in tables.

#include <array>
#include <optional>
#include <string_view>

#include <QString>

namespace tarnivox::WelcomeTourContent {

enum class Step { panel = 0, desk = 1, displays = 2, remember = 3, presets = 4, features = 5, setup = 6 };
inline constexpr int stepCount = 7;
inline constexpr std::array<Step, stepCount> allSteps{Step::panel,   Step::desk,     Step::displays, Step::remember,
                                                      Step::presets, Step::features, Step::setup};

// The step with raw value `raw`; none outside 0…6.
std::optional<Step> step(int raw);
// The step `offset` steps from `from`; none when that leaves the steps.
std::optional<Step> moved(Step from, int offset);

struct Heading {
  QString title;
  QString paragraph;
};
Heading heading(Step step);

// The two cards of the features step.
struct Feature {
  QString title;
  QString caption;
};
std::array<Feature, 2> features();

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

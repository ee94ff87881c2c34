/*
 * Offers a list of mode conditions as checkable menu entries. fill builds the entries from the
 * list it is given, and each entry, when toggled, computes a whole new list with switchAny or
 * switchCondition and hands it to the callback. The entries keep the list as it was at filling, so
 * a menu serves one choice and is filled anew for the next.
 */
#include "Screens/MainWindow/Studio/ModeConditionToggles.hpp"

#include <algorithm>
#include <utility>

#include <QMenu>

#include "Widgets/ModeConditionPicker/ModeConditionPicker.hpp"

namespace tarnivox {

std::vector<ModeCondition> ModeConditionToggles::switchAny(std::vector<ModeCondition> conditions, bool on) {
  if (on) conditions.clear();
  return conditions;
}

// Turning off takes out duplicates too: a, b, a without a gives b. Turning on does not look for an
// equal entry.
std::vector<ModeCondition> ModeConditionToggles::switchCondition(std::vector<ModeCondition> conditions,
                                                                 const ModeCondition& condition, bool on) {
  if (on)
    conditions.push_back(condition);
  else
    std::erase(conditions, condition);
  return conditions;
}

void ModeConditionToggles::fill(QMenu& menu, const std::vector<ModeCondition>& conditions,
                                std::span<const DisplayMode> modes, const std::optional<DisplayMode>& current,
                                std::function<void(std::vector<ModeCondition>)> changed) {
  auto* any = menu.addAction(QStringLiteral("Любой режим"));
  any->setCheckable(true);
  any->setChecked(conditions.empty());
  // Connected after the initial check mark is set, so that filling the menu does not count as a
  // switch.
  QObject::connect(any, &QAction::toggled, &menu, [conditions, changed](bool on) {
    // Unticking this entry reports nothing, as it names no condition to wait for instead.
    if (on) changed(switchAny(conditions, true));
  });
  const auto add = [&](const ModeCondition& condition, const QString& text) {
    auto* action = menu.addAction(text);
    action->setCheckable(true);
    action->setChecked(std::find(conditions.begin(), conditions.end(), condition) != conditions.end());
    // Captured by value, because the action outlives this call and its references.
    QObject::connect(action, &QAction::toggled, &menu, [conditions, condition, changed](bool on) {
      changed(switchCondition(conditions, condition, on));
    });
  };
  menu.addSection(QStringLiteral("Разрешение в пикселях"));
  for (const auto& condition : ModeConditionPicker::resolutions(modes, conditions))
    add(condition, ModeConditionPicker::label(condition, modes, current));
  menu.addSection(QStringLiteral("Соотношение сторон"));
  for (const auto& condition : ModeCondition::aspects)
    add(condition, QString::fromStdString(condition.title()));
}

}  // namespace tarnivox

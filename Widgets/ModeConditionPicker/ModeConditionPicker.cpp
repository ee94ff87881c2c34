/*
 * Builds the menu in which one mode condition is picked. `fill` puts the resolutions derived from
 * the display's modes, joined by the chosen one if it is absent there, and the aspect conditions
 * into one action group; each entry reports its own value through `pick`. Nothing is stored
 * between calls, so a menu shows the modes and the choice as they were when it was filled.
 */
#include "Widgets/ModeConditionPicker/ModeConditionPicker.hpp"

#include <algorithm>
#include <utility>

#include <QActionGroup>
#include <QMenu>

namespace tarnivox {

std::vector<ModeCondition> ModeConditionPicker::resolutions(std::span<const DisplayMode> modes,
                                                            std::span<const ModeCondition> kept) {
  const auto offered = ModeCondition::resolutions(modes);
  std::vector<ModeCondition> result;
  // Kept [A, A, B] with B offered gives A once, ahead of the offered list.
  for (const auto& condition : kept)
    if (condition.kind() == ModeCondition::Kind::resolution &&
        std::find(offered.begin(), offered.end(), condition) == offered.end() &&
        std::find(result.begin(), result.end(), condition) == result.end())
      result.push_back(condition);
  result.insert(result.end(), offered.begin(), offered.end());
  return result;
}

QString ModeConditionPicker::label(const ModeCondition& condition, std::span<const DisplayMode> modes,
                                   const std::optional<DisplayMode>& current) {
  auto text = QString::fromStdString(condition.title());
  if (condition.kind() == ModeCondition::Kind::aspectAtLeast) return text;
  // The comparison is in pixels: a 2880×1800 condition finds the HiDPI mode of 1440×900 points.
  // The first such mode names the entry; with none, the title stays plain.
  const auto hiDPI = std::find_if(modes.begin(), modes.end(), [&](const DisplayMode& mode) {
    return mode.isHiDPI() && mode.pixelWidth == condition.width() && mode.pixelHeight == condition.height();
  });
  if (hiDPI != modes.end()) text += QStringLiteral(" (%1×%2 HiDPI)").arg(hiDPI->width).arg(hiDPI->height);
  if (current && condition.matches(*current)) text += QStringLiteral(" — сейчас");
  return text;
}

void ModeConditionPicker::fill(QMenu& menu, const std::optional<ModeCondition>& chosen,
                               std::span<const DisplayMode> modes, const std::optional<DisplayMode>& current,
                               bool allowsAny, std::function<void(std::optional<ModeCondition>)> pick) {
  auto* group = new QActionGroup(&menu);
  const auto add = [&](const QString& text, std::optional<ModeCondition> value) {
    auto* action = menu.addAction(text);
    action->setCheckable(true);
    action->setChecked(chosen == value);
    group->addAction(action);
    // The action fires after `fill` has returned, so `pick` and `value` are captured by copy;
    // references would dangle.
    QObject::connect(action, &QAction::triggered, &menu, [pick, value] { pick(value); });
  };
  if (allowsAny) add(QStringLiteral("Любой режим"), std::nullopt);
  menu.addSection(QStringLiteral("Разрешение в пикселях"));
  std::vector<ModeCondition> kept;
  // A chosen resolution the display no longer offers still gets an entry, so the menu can show it
  // checked.
  if (chosen) kept.push_back(*chosen);
  for (const auto& condition : resolutions(modes, kept)) add(label(condition, modes, current), condition);
  menu.addSection(QStringLiteral("Соотношение сторон"));
  for (const auto& condition : ModeCondition::aspects) add(QString::fromStdString(condition.title()), condition);
}

}  // namespace tarnivox

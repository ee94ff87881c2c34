/*
 * Presents the main-tile choice to assistive technology as a slider with actions. It keeps no
 * state of the choice: values, the tiles on offer and the effect of an action are worked out from
 * the model at each call. Names shown to the user count tiles from 1, while the model counts from
 * 0.
 */
#include "Features/Studio/StudioMainTileAccessible.hpp"

#include <algorithm>
#include <iterator>

#include <QAccessibleActionInterface>

#include "Features/Studio/StudioModel.hpp"

namespace tarnivox {

StudioMainTileAccessible::StudioMainTileAccessible(QWidget* widget, StudioModel& model,
                                                   std::optional<QString> layoutName)
    : QAccessibleWidget(widget, QAccessible::Slider), model_(model), layoutName_(std::move(layoutName)) {}

QString StudioMainTileAccessible::autoAction() { return QStringLiteral("Основной экран — авто"); }
QString StudioMainTileAccessible::tileAction(int tile) {
  return QStringLiteral("Сделать основным экран %1").arg(tile + 1);
}

QString StudioMainTileAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name)
    return layoutName_ ? *layoutName_ + QStringLiteral(", основной экран") : QStringLiteral("Основной экран студии");
  if (t == QAccessible::Value)
    return QStringLiteral("экран %1 из %2").arg(model_.mainTile() + 1).arg(model_.layout().count());
  return QAccessibleWidget::text(t);
}

// Stays in ascending tile order, which doAction() relies on for its steps.
std::vector<int> StudioMainTileAccessible::hosts() const {
  std::vector<int> list;
  for (int i = 0; i < model_.layout().count(); ++i)
    if (model_.layout().canHostDock(i, model_.dockEdge())) list.push_back(i);
  return list;
}

QStringList StudioMainTileAccessible::actionNames() const {
  QStringList names{increaseAction(), decreaseAction()};
  for (int tile : hosts()) names << tileAction(tile);
  names << autoAction();
  return names;
}

void StudioMainTileAccessible::doAction(const QString& name) {
  const std::vector<int> list = hosts();
  // Stepping moves among the hosts, not the tile numbers: with hosts 0 and 2, increasing from 0
  // chooses 2. At either end, or when the main tile is no host, a step does nothing.
  const auto at = std::find(list.begin(), list.end(), model_.mainTile());
  if (name == increaseAction()) {
    if (at != list.end() && std::next(at) != list.end()) model_.chooseMainTile(*std::next(at));
  } else if (name == decreaseAction()) {
    if (at != list.end() && at != list.begin()) model_.chooseMainTile(*std::prev(at));
  } else if (name == autoAction()) {
    model_.chooseMainTile(std::nullopt);
  } else {
    // A name whose tile is no longer a host matches nothing and is ignored.
    for (int tile : list)
      if (name == tileAction(tile)) model_.chooseMainTile(tile);
  }
}

}  // namespace tarnivox

/*
 * Shows a button whose menu puts the display into groups or takes it out. Opening the menu runs
 * fill, which rebuilds the items from the model, and choosing an item calls setMember or add. The
 * items read display_ when chosen, so setDisplay needs no rebuild.
 */
#include "Features/GroupDisplays/DisplayGroupMenu.hpp"

#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include "Features/GroupDisplays/DisplayGroupsModel.hpp"
#include "Shared/Common/TitleText.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

QIcon symbolIcon(const char* symbol, const QColor& colour) {
  return Symbols::icon(symbol, DisplayGroupMenu::iconPoints, colour);
}

}  // namespace

DisplayGroupMenu::DisplayGroupMenu(DisplayGroupsModel* model, DisplayID display, QWidget* parent)
    : QWidget(parent), model_(model), display_(display) {
  hiding_.offer(model_ != nullptr);
  // Without a model button_ and menu_ stay null, so fill must not be called then.
  if (!model_) return;
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  button_ = new PanelChip(QStringLiteral("Группа"), PanelChip::Kind::plain, this);
  button_->setSymbol(QStringLiteral("square.stack.3d.up"));
  button_->setTrailing(QString(), {QStringLiteral("chevron.down")});
  button_->setToolTip(QStringLiteral("Экраны в группе меняют яркость и цвет вместе. Настройки групп — в «Основных»"));
  layout->addWidget(button_);
  menu_ = new QMenu(button_);
  connect(menu_, &QMenu::aboutToShow, this, &DisplayGroupMenu::fill);
  // popup returns at once and emits aboutToShow, which refills the menu before it appears at the
  // button's lower left corner.
  connect(button_, &QAbstractButton::clicked, this,
          [this] { menu_->popup(button_->mapToGlobal(QPoint(0, button_->height()))); });
  fill();
}

void DisplayGroupMenu::fill() {
  menu_->clear();
  for (const auto& group : model_->groups()) {
    auto* item = menu_->addAction(literalTitle(group.name));
    item->setCheckable(true);
    item->setChecked(model_->contains(display_, group));
    // The id is copied because the group may be gone when the item is chosen; setMember then
    // changes nothing. A checkable item passes its new state, so member is the wanted membership.
    connect(item, &QAction::triggered, this,
            [this, id = group.id](bool member) { model_->setMember(member, display_, id); });
  }
  if (!model_->groups().empty()) menu_->addSeparator();
  auto* add = menu_->addAction(symbolIcon("plus", Panel::primary(palette())), QStringLiteral("Новая группа"));
  connect(add, &QAction::triggered, this, [this] { model_->add(display_); });
}

}  // namespace tarnivox

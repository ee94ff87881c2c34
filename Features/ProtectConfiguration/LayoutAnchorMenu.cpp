/*
 * Shows a display's anchor as a chip and lets the user change it from a menu. Both model signals
 * lead to reflectModel(), which updates the chip at once but only marks the menu stale; menu()
 * refills it when it is next asked for, as open() does on each click. A chosen item calls the
 * model's setAlignment(), and the label changes through the resulting signal, not through the
 * click itself.
 */
#include "Features/ProtectConfiguration/LayoutAnchorMenu.hpp"

#include <QHBoxLayout>
#include <QMenu>

#include "Features/ProtectConfiguration/LayoutAnchorModel.hpp"
#include "Shared/Common/TitleText.hpp"
#include "Shared/Controls/PanelChip.hpp"

namespace tarnivox {

LayoutAnchorMenu::LayoutAnchorMenu(LayoutAnchorModel& model, DisplayID display, QWidget* parent)
    : QWidget(parent),
      model_(model),
      display_(display),
      chip_(new PanelChip(noneText(), PanelChip::Kind::plain)),
      menu_(new QMenu(this)) {
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  // The chip was made without a parent; adding it to the layout hands it to this widget, which
  // then owns it.
  line->addWidget(chip_);
  chip_->setTrailing(QString(), {QStringLiteral("chevron.up.chevron.down")});
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(chip_, &PanelChip::clicked, this, &LayoutAnchorMenu::open);
  connect(&model_, &LayoutAnchorModel::anchorsChanged, this, &LayoutAnchorMenu::reflectModel);
  connect(&model_, &LayoutAnchorModel::placementsChanged, this, &LayoutAnchorMenu::reflectModel);
  reflectModel();
}

QString LayoutAnchorMenu::headerText(LayoutAnchor::Edge edge, const QString& neighbour) {
  switch (edge) {
    case LayoutAnchor::Edge::top:
      return QStringLiteral("Над «%1»").arg(neighbour);
    case LayoutAnchor::Edge::bottom:
      return QStringLiteral("Под «%1»").arg(neighbour);
    case LayoutAnchor::Edge::left:
      return QStringLiteral("Слева от «%1»").arg(neighbour);
    case LayoutAnchor::Edge::right:
      return QStringLiteral("Справа от «%1»").arg(neighbour);
  }
  // Reached only by a value outside the enumeration, as each named edge returns above.
  return {};
}

// The wording depends on the direction of the shared edge: start is left along a horizontal edge
// and top along a vertical one, end is right or bottom, and the center reads the same for both.
QString LayoutAnchorMenu::alignmentText(LayoutAnchor::Alignment alignment, LayoutAnchor::Edge edge) {
  const bool horizontal = LayoutAnchor::isHorizontal(edge);
  switch (alignment) {
    case LayoutAnchor::Alignment::start:
      return horizontal ? QStringLiteral("По левому краю") : QStringLiteral("По верхнему краю");
    case LayoutAnchor::Alignment::center:
      return QStringLiteral("По центру");
    case LayoutAnchor::Alignment::end:
      return horizontal ? QStringLiteral("По правому краю") : QStringLiteral("По нижнему краю");
  }
  return {};
}

QString LayoutAnchorMenu::help(bool isProtected) {
  return isProtected ? QStringLiteral("Расположение уже держит защита")
                     : QStringLiteral("Держит экран выровненным по соседнему, когда меняется разрешение или поворот");
}

void LayoutAnchorMenu::reflectModel() {
  const auto shape = model_.shape(display_);
  hiding_.offer(shape.has_value());
  // Set before the early return, so that a menu filled earlier is emptied once the shape is gone.
  // The refill waits because this can run inside an item's own handler, and clear() would delete
  // that item.
  stale_ = true;
  if (!shape) return;
  const auto stored = model_.anchor(display_);
  chip_->setText(stored ? alignmentText(stored->alignment, shape->edge) : noneText());
  chip_->setAccessibleName(QStringLiteral("Привязка: ") + chip_->text());
  updateGeometry();
}

QMenu* LayoutAnchorMenu::menu() {
  if (stale_) fill();
  return menu_;
}

void LayoutAnchorMenu::fill() {
  stale_ = false;
  menu_->clear();
  const auto shape = model_.shape(display_);
  if (!shape) return;
  const auto stored = model_.anchor(display_);
  // Empty without a stored anchor, so no item is checked, even though the shape then carries an
  // alignment of its own.
  const std::optional<LayoutAnchor::Alignment> current =
      stored ? std::optional<LayoutAnchor::Alignment>(stored->alignment) : std::nullopt;

  // A neighbour whose name is not known leaves the quotes in the header empty.
  const auto neighbour = QString::fromStdString(model_.name(shape->neighbor).value_or(std::string()));
  auto* header = menu_->addAction(literalTitle(headerText(shape->edge, neighbour)));
  header->setEnabled(false);
  for (const auto alignment : LayoutAnchor::allAlignments) {
    auto* item = menu_->addAction(alignmentText(alignment, shape->edge));
    item->setCheckable(true);
    item->setChecked(current == alignment);
    connect(item, &QAction::triggered, this, [this, alignment] { model_.setAlignment(alignment, display_); });
  }
  // Removal is offered only when there is an anchor to remove; nullopt tells the model to erase
  // it.
  if (current) {
    menu_->addSeparator();
    connect(menu_->addAction(noneText()), &QAction::triggered, this,
            [this] { model_.setAlignment(std::nullopt, display_); });
  }
}

// Opens at the chip's lower left corner: for a chip 24 high, the point (0, 24) in its own
// coordinates.
void LayoutAnchorMenu::open() { menu()->popup(chip_->mapToGlobal(QPoint(0, chip_->height()))); }

}  // namespace tarnivox

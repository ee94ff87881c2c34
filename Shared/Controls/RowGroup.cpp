/*
 * Paints a card behind a vertical stack of rows and builds the standard row of tile, texts and
 * accessory. The dividers are not widgets: the group draws them from the rows' current positions
 * and hidden state, and watches each row's events to know when to repaint. Rows touch without
 * spacing, so the gaps inside the card come from the padding each row carries.
 */
#include "Shared/Controls/RowGroup.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Shared/Controls/SidebarTile.hpp"
#include "Shared/Style/PageStyle.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

// The row's layout must be set before this call, or the margins are skipped and only the minimum
// height and width policy apply. The vertical policy stays the row's own.
void applyRowPadding(QWidget& row) {
  if (auto* layout = row.layout())
    layout->setContentsMargins(SettingRow::horizontalPadding, SettingRow::verticalPadding,
                               SettingRow::horizontalPadding, SettingRow::verticalPadding);
  row.setMinimumHeight(SettingRow::minimumHeight);
  row.setSizePolicy(QSizePolicy::Expanding, row.sizePolicy().verticalPolicy());
}

RowGroup::RowGroup(QWidget* parent) : QWidget(parent), rows_(new QVBoxLayout(this)) {
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
}

void RowGroup::addRow(QWidget* row) {
  rows_->addWidget(row);
  row->installEventFilter(this);  // a row shown or hidden moves the dividers
}

bool RowGroup::eventFilter(QObject* watched, QEvent* event) {
  // These events tell of a row's own change relative to the group. The event is passed on, not
  // consumed, so the row still handles it.
  if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) update();
  return QWidget::eventFilter(watched, event);
}

// Counts rows that are not themselves hidden, even while the whole group is off screen. Four rows
// with one hidden give 2; an empty group gives 0, not -1.
int RowGroup::dividerCount() const {
  int shown = 0;
  for (int i = 0; i < rows_->count(); ++i)
    if (auto* row = rows_->itemAt(i)->widget(); row && !row->isHidden()) ++shown;
  return std::max(0, shown - 1);
}

void RowGroup::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel inwards, so the 1 wide outline, centred on the path, falls inside the widget and
  // is not cut at its edge.
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(card, PageStyle::cornerRadius, PageStyle::cornerRadius);
  painter.fillPath(shape, PageStyle::card(palette()));
  painter.setPen(QPen(PageStyle::outline(palette()), 1));
  painter.drawPath(shape);
  // A divider above every shown row but the first.
  bool first = true;
  for (int i = 0; i < rows_->count(); ++i) {
    auto* row = rows_->itemAt(i)->widget();
    if (!row || row->isHidden()) continue;
    // Starts 12 in and runs to the right edge, along the top of the row below it.
    if (!first) painter.fillRect(QRectF(dividerInset, row->y(), width() - dividerInset, 1), Panel::withOpacity(Panel::primary(palette()), dividerOpacity));
    first = false;
  }
}

// The labels get their parent when the layouts join the row, which also takes over the accessory.
// `tint` matters only with a symbol, and without a caption `caption()` stays null.
SettingRow::SettingRow(const QString& title, std::optional<QString> caption, std::optional<std::string> symbol,
                       const QColor& tint, QWidget* accessory, QWidget* parent)
    : QWidget(parent), title_(new QLabel(title)) {
  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(10);
  if (symbol) layout->addWidget(new SidebarTileView(*symbol, tint));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  title_->setFont(Panel::systemFont(13, QFont::Medium));
  texts->addWidget(title_);
  if (caption) {
    caption_ = Panel::captionLabel(*caption);
    texts->addWidget(caption_);
  }
  // The stretch gives the texts all spare width, which pushes the accessory to the trailing end.
  layout->addLayout(texts, 1);
  if (accessory) layout->addWidget(accessory, 0, Qt::AlignVCenter);
  // Last, because it sets the margins on the layout made above.
  applyRowPadding(*this);
}

}  // namespace tarnivox

/*
 * Fits items into equal columns and stacks the rows downwards. Measuring and placing run through
 * the same arrange pass, heightForWidth without applying and setGeometry with it, so both follow
 * the same rules for columns and row heights. The column count is worked out again from the items
 * on each pass.
 */
#include "Shared/Controls/ColumnsLayout.hpp"

#include <algorithm>

#include <QWidget>

namespace tarnivox {

namespace {
int itemHeight(const QLayoutItem* item, int width) {
  return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}
}  // namespace

ColumnsLayout::ColumnsLayout(Spacing spacing, QWidget* parent) : ItemListLayout(parent), spacing_(spacing) {}

int ColumnsLayout::columnsFor(int width, const Spacing& spacing) {
  // n columns take n minimum widths and n - 1 gaps, so one gap is added to the width before
  // dividing: with 270 and 8, a width of 548 gives 556 / 278 = 2, while 547 gives 1. The floor of
  // 1 also keeps arrange from dividing by zero.
  return std::max(1, (width + spacing.columnGap) / (spacing.minimumWidth + spacing.columnGap));
}

int ColumnsLayout::columnsFor(int width) const {
  Spacing spacing = spacing_;
  for (const auto* item : items()) {
    // A view not shown yet counts (its parent may not be either); one hidden on purpose does not.
    const auto* widget = item->widget();
    if (widget && widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)) continue;
    spacing.minimumWidth = std::max(spacing.minimumWidth, item->minimumSize().width());
    // A least width set on the view hides what its content needs.
    if (widget) spacing.minimumWidth = std::max(spacing.minimumWidth, widget->minimumSizeHint().width());
  }
  return columnsFor(width, spacing);
}

QSize ColumnsLayout::sizeHint() const {
  return QSize(spacing_.minimumWidth, heightForWidth(spacing_.minimumWidth));
}
// The height follows the width (heightForWidth); a narrow grid keeps one narrower column.
QSize ColumnsLayout::minimumSize() const { return QSize(0, 0); }

int ColumnsLayout::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  return arrange(QRect(0, 0, width - margins.left() - margins.right(), 0), false) + margins.top() + margins.bottom();
}

void ColumnsLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect.marginsRemoved(contentsMargins()), true);
}

int ColumnsLayout::arrange(const QRect& rect, bool apply) const {
  const int columns = columnsFor(rect.width());
  const int gap = spacing_.columnGap;
  // The division drops its remainder, which stays free at the right: 551 wide in two columns gives
  // 543 / 2 = 271 each, with one pixel over.
  const int columnWidth = std::max(0, (rect.width() - (columns - 1) * gap) / columns);
  int y = rect.top();
  for (qsizetype first = 0; first < items().size(); first += columns) {
    const qsizetype last = std::min<qsizetype>(first + columns, items().size());
    int rowHeight = 0;
    for (qsizetype index = first; index < last; ++index)
      rowHeight = std::max(rowHeight, itemHeight(items()[index], columnWidth));
    if (apply) {
      for (qsizetype index = first; index < last; ++index) {
        QLayoutItem* item = items()[index];
        const int height = spacing_.equalHeights ? rowHeight : itemHeight(item, columnWidth);
        item->setGeometry(QRect(rect.left() + int(index - first) * (columnWidth + gap), y, columnWidth, height));
      }
    }
    y += rowHeight + spacing_.rowGap;
  }
  // The loop adds a row gap after the last row too, so it is taken off here; without the empty
  // case, no items would give a height of -rowGap.
  return items().isEmpty() ? 0 : y - spacing_.rowGap - rect.top();
}

}  // namespace tarnivox

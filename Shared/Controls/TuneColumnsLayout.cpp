#include "Shared/Controls/TuneColumnsLayout.hpp"

#include <algorithm>

#include <QWidget>

#include "Shared/Controls/TuneSlider.hpp"

namespace tarnivox {

namespace {
constexpr int minimumWidth = int(TuneSlider::Columns::minimumWidth);
constexpr int gap = int(TuneSlider::Columns::spacing);

int itemHeight(const QLayoutItem* item, int width) {
  return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}
}  // namespace

TuneColumnsLayout::TuneColumnsLayout(QWidget* parent) : ItemListLayout(parent) {}

int TuneColumnsLayout::columnsFor(int width) { return std::max(1, (width + gap) / (minimumWidth + gap)); }

QSize TuneColumnsLayout::sizeHint() const { return QSize(minimumWidth, heightForWidth(minimumWidth)); }
// The height follows the width (heightForWidth); a narrow grid keeps one narrower column.
QSize TuneColumnsLayout::minimumSize() const { return QSize(0, 0); }

int TuneColumnsLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

void TuneColumnsLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int TuneColumnsLayout::arrange(const QRect& rect, bool apply) const {
  const int columns = columnsFor(rect.width());
  const int columnWidth = std::max(0, (rect.width() - (columns - 1) * gap) / columns);
  int y = rect.top();
  for (qsizetype first = 0; first < items().size(); first += columns) {
    int rowHeight = 0;
    for (int column = 0; column < columns && first + column < items().size(); ++column) {
      QLayoutItem* item = items()[first + column];
      const int height = itemHeight(item, columnWidth);
      if (apply) item->setGeometry(QRect(rect.left() + column * (columnWidth + gap), y, columnWidth, height));
      rowHeight = std::max(rowHeight, height);
    }
    y += rowHeight + gap;
  }
  return items().isEmpty() ? 0 : y - gap - rect.top();
}

}  // namespace tarnivox

/*
 * Breaks items into lines with arrange, which works on sizes alone, while arrangeShown feeds it
 * the items that are not empty. Measuring and placing both use that pair, so they wrap by the same
 * rule. Margins are taken off the width beforehand and put back around the result by withMargins.
 */
#include "Shared/Controls/FlowLayout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnivox {

FlowLayout::FlowLayout(int spacing, QWidget* parent) : ItemListLayout(parent) { setSpacing(spacing); }

FlowLayout::Arrangement FlowLayout::arrange(const std::vector<QSizeF>& sizes, double width, double spacing) {
  Arrangement result;
  double x = 0;
  double y = 0;
  double lineHeight = 0;
  double totalWidth = 0;
  for (const QSizeF& size : sizes) {
    // The test on x keeps an item too wide for the layout from leaving an empty line above it. For
    // two items 40 wide with spacing 8, the second starts at 48 and ends at 88, so it fits a width
    // of 88 and wraps at 87.
    if (x > 0 && x + size.width() > width) {
      y += lineHeight + spacing;
      x = 0;
      lineHeight = 0;
    }
    result.points.emplace_back(x, y);
    lineHeight = std::max(lineHeight, size.height());
    x += size.width() + spacing;
    // x already counts the spacing after this item, which is not part of the line's width.
    totalWidth = std::max(totalWidth, x - spacing);
  }
  result.size = sizes.empty() ? QSizeF(0, 0) : QSizeF(totalWidth, y + lineHeight);
  return result;
}

// Point i belongs to shown item i, because empty items are left out of both lists; setGeometry
// relies on this pairing.
std::pair<QList<QLayoutItem*>, FlowLayout::Arrangement> FlowLayout::arrangeShown(double width) const {
  QList<QLayoutItem*> shown;
  std::vector<QSizeF> sizes;
  for (QLayoutItem* item : items()) {
    if (item->isEmpty()) continue;  // a hidden widget takes no place
    shown.append(item);
    sizes.emplace_back(item->sizeHint());
  }
  return {shown, arrange(sizes, width, spacing())};
}

QSize FlowLayout::withMargins(QSizeF size) const {
  const QMargins margins = contentsMargins();
  // Rounding up keeps a fractional size from losing its last part of a pixel.
  return QSize(int(std::ceil(size.width())) + margins.left() + margins.right(),
               int(std::ceil(size.height())) + margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
  return withMargins(arrangeShown(std::numeric_limits<double>::infinity()).second.size);
}

QSize FlowLayout::minimumSize() const {
  QSizeF widest(0, 0);
  for (QLayoutItem* item : items()) {
    // Width and height grow separately and may come from different items: 100 x 20 and 40 x 30
    // give 100 x 30.
    if (!item->isEmpty()) widest = widest.expandedTo(item->sizeHint());
  }
  return withMargins(widest);
}

int FlowLayout::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  return withMargins(arrangeShown(width - margins.left() - margins.right()).second.size).height();
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRect inside = rect.marginsRemoved(contentsMargins());
  const auto [shown, arrangement] = arrangeShown(inside.width());
  for (qsizetype i = 0; i < shown.size(); ++i) {
    const QPointF at = arrangement.points[std::size_t(i)];
    shown[i]->setGeometry(QRect(inside.topLeft() + QPoint(int(std::lround(at.x())), int(std::lround(at.y()))),
                                shown[i]->sizeHint()));
  }
}

}  // namespace tarnivox

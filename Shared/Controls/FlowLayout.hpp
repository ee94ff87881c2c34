#pragma once
// Lines its items up from left to right at their ideal sizes and wraps them onto further
// lines, for a varying number of chips in a panel of any width. One `spacing` lies between
// neighbours on a line and between lines; items on a line share its top edge; an item is never
// moved off a line it starts, so one wider than the layout sits alone at the left edge.
// Nothing is cached: every size question and every placement arranges the items again.

#include <vector>

#include <QList>
#include <QPointF>
#include <QSizeF>

#include "Shared/Controls/ItemListLayout.hpp"

namespace tarnivox {

class FlowLayout : public ItemListLayout {
 public:
  explicit FlowLayout(int spacing, QWidget* parent = nullptr);

  // Where items of these ideal sizes go within `width` (infinity for an open width): one
  // top-left point per item, and the size they take together, trailing spacing not counted.
  struct Arrangement {
    std::vector<QPointF> points;
    QSizeF size;
  };
  static Arrangement arrange(const std::vector<QSizeF>& sizes, double width, double spacing);

  Qt::Orientations expandingDirections() const override { return {}; }
  // All on one line.
  QSize sizeHint() const override;
  // The widest item alone, so that no item is cut.
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;

 private:
  // The shown items and the arrangement of their ideal sizes within `width`.
  std::pair<QList<QLayoutItem*>, Arrangement> arrangeShown(double width) const;
  QSize withMargins(QSizeF size) const;
};

}  // namespace tarnivox

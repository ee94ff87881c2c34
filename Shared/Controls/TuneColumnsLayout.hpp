#pragma once
// The grid of tune sliders: as many equal columns as fit at TuneSlider::Columns::minimumWidth
// each (at least one), TuneSlider::Columns::spacing apart in both directions, filled row by
// row, cells aligned to the top of their row.

#include "Shared/Controls/ItemListLayout.hpp"

namespace tarnivox {

class TuneColumnsLayout : public ItemListLayout {
 public:
  explicit TuneColumnsLayout(QWidget* parent = nullptr);

  // How many columns a width holds.
  static int columnsFor(int width);

  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Places the items in `rect` (when `apply`) and answers the height used.
  int arrange(const QRect& rect, bool apply) const;
};

}  // namespace tarnivox

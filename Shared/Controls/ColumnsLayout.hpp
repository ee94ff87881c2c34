#pragma once
// A grid of adaptive columns: as many equal columns as fit at a minimum width each (at least
// one), filled row by row, cells aligned to the top of their row; optionally every cell of a
// row as tall as the row's tallest.

#include "Shared/Controls/ItemListLayout.hpp"

namespace tarnivox {

class ColumnsLayout : public ItemListLayout {
 public:
  struct Spacing {
    int minimumWidth = 270;
    int columnGap = 8;
    int rowGap = 8;
    bool equalHeights = false;
  };

  explicit ColumnsLayout(Spacing spacing, QWidget* parent = nullptr);

  // How many columns a width holds.
  static int columnsFor(int width, const Spacing& spacing);
  // The same for this grid's items: a column is never narrower than the least width an item
  // needs (a word of its text that cannot break), even where that is above the minimum width.
  int columnsFor(int width) const;

  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Places the items in `rect` (when `apply`) and answers the height used.
  int arrange(const QRect& rect, bool apply) const;

  Spacing spacing_;
};

}  // namespace tarnivox

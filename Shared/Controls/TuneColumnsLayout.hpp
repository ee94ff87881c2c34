#pragma once
// The grid of tune sliders: as many equal columns as fit at TuneSlider::Columns::minimumWidth
// each (at least one), TuneSlider::Columns::spacing apart in both directions, filled row by
// row, cells aligned to the top of their row.

#include "Shared/Controls/ColumnsLayout.hpp"

namespace tarnivox {

class TuneColumnsLayout : public ColumnsLayout {
 public:
  static const Spacing spacing;

  explicit TuneColumnsLayout(QWidget* parent = nullptr);

  // How many columns a width holds.
  static int columnsFor(int width) { return ColumnsLayout::columnsFor(width, spacing); }
};

}  // namespace tarnivox

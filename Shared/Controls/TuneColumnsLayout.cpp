/*
 * Gives the general column layout the sliders' minimum width of 270 and their gap of 8, cast to
 * the int fields of its spacing.
 */
#include "Shared/Controls/TuneColumnsLayout.hpp"

#include "Shared/Controls/TuneSlider.hpp"

namespace tarnivox {

const ColumnsLayout::Spacing TuneColumnsLayout::spacing{int(TuneSlider::Columns::minimumWidth),
                                                        int(TuneSlider::Columns::spacing),
                                                        int(TuneSlider::Columns::spacing), false};

TuneColumnsLayout::TuneColumnsLayout(QWidget* parent) : ColumnsLayout(spacing, parent) {}

}  // namespace tarnivox

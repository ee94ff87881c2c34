/*
 * Shows rows of widgets and changes as little as it can when the rows change. setRows matches each
 * new row with an equal old one and moves that view over, builds the rest through makeBlock,
 * retires unmatched views, then lays the column out again and indexes its blocks for lookup.
 */
#include "Screens/ControlPanel/PanelGrid.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "Shared/Controls/ReflectionGuard.hpp"

namespace tarnivox {

namespace {
// Which widget a block shows.
constexpr const char* widgetProperty = "panelWidget";
}  // namespace

PanelGrid::PanelGrid(MakeBlock makeBlock, QWidget* parent)
    : QWidget(parent), makeBlock_(std::move(makeBlock)), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(rowSpacing);
}

void PanelGrid::setRows(const std::vector<std::vector<PanelWidget>>& rows) {
  if (rows == rows_) return;
  std::vector<QWidget*> views;
  // Marks the old views already claimed, so that no view is placed twice. Going from {A}, {B, C}
  // to {B, C}, {A} keeps both views and only swaps them.
  std::vector<bool> kept(rowViews_.size(), false);
  for (const auto& row : rows) {
    const auto old = std::find(rows_.begin(), rows_.end(), row);
    if (old != rows_.end() && !kept[std::size_t(old - rows_.begin())]) {
      const auto index = std::size_t(old - rows_.begin());
      kept[index] = true;
      views.push_back(rowViews_[index]);
      continue;
    }
    auto* view = new QWidget(this);
    auto* line = new QHBoxLayout(view);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(blockSpacing);
    for (const auto widget : row) {
      // A block whose row is rebuilt is made again.
      if (auto* block = makeBlock_ ? makeBlock_(widget, view) : nullptr) {
        block->setProperty(widgetProperty, int(widget));
        line->addWidget(block, 1);
      }
    }
    views.push_back(view);
  }
  for (std::size_t i = 0; i < rowViews_.size(); ++i)
    if (!kept[i]) retireWidget(rowViews_[i]);
  while (auto* item = layout_->takeAt(0)) delete item;
  for (auto* view : views) layout_->addWidget(view);
  // rows_ and rowViews_ must match index by index, since the next call finds a view by the
  // position of its row.
  rows_ = rows;
  rowViews_ = std::move(views);
  // Kept rows did not pass through makeBlock this time, so the index is read back from the
  // property on each block.
  blocks_.clear();
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    const auto* line = rowViews_[r]->layout();
    for (int i = 0; i < line->count(); ++i)
      if (auto* block = line->itemAt(i)->widget()) blocks_[PanelWidget(block->property(widgetProperty).toInt())] = block;
  }
}

QWidget* PanelGrid::block(PanelWidget widget) const {
  const auto it = blocks_.find(widget);
  return it == blocks_.end() ? nullptr : it->second;
}

}  // namespace tarnivox

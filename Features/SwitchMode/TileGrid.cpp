/*
 * Lays child widgets out in equal columns without a Qt layout. arrange() is the one place where
 * positions are worked out: heightForWidth reports its lower edge and place() applies it, so the
 * height asked for fits the tiles as placed. Adding a tile or resizing the grid places them all
 * again.
 */
#include "Features/SwitchMode/TileGrid.hpp"

#include <algorithm>

namespace tarnivox {

namespace {
int tileHeight(const QWidget& tile, int width) {
  return tile.hasHeightForWidth() ? tile.heightForWidth(width) : tile.sizeHint().height();
}
}  // namespace

TileGrid::TileGrid(Columns columns, int columnSpacing, int rowSpacing, QWidget* parent)
    : QWidget(parent), columns_(columns), columnSpacing_(columnSpacing), rowSpacing_(rowSpacing) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void TileGrid::addTile(QWidget* tile) {
  tile->setParent(this);
  tiles_.push_back(tile);
  // setParent hides a widget, so the tile has to be shown again.
  tile->show();
  updateGeometry();
  // Placed at once, since the grid gets no resize event if its size stays the same.
  place();
}

void TileGrid::clear() {
  // A tile may be in the middle of its own click, so it goes later.
  for (auto* tile : tiles_) {
    tile->hide();
    tile->deleteLater();
  }
  // The tiles remain children until they are deleted, but from here on arrange() no longer counts
  // them.
  tiles_.clear();
  updateGeometry();
}

int TileGrid::columnCount(int width) const {
  if (columns_.minimumWidth <= 0) return std::max(1, columns_.count);
  // n columns need only n - 1 gaps, so one gap is added to the width. With a minimum of 190 and a
  // gap of 6, a width of 386 gives 392 / 196 = 2 columns and 385 gives one.
  return std::max(1, (width + columnSpacing_) / (columns_.minimumWidth + columnSpacing_));
}

std::vector<QRect> TileGrid::arrange(int width) const {
  std::vector<QRect> places;
  const int count = columnCount(width);
  const double columnWidth = std::max(1.0, double(width - columnSpacing_ * (count - 1)) / count);
  int top = 0;
  for (std::size_t first = 0; first < tiles_.size(); first += std::size_t(count)) {
    const std::size_t end = std::min(tiles_.size(), first + std::size_t(count));
    // Each tile as high as its own width needs; the row as high as its highest tile.
    const std::size_t rowStart = places.size();
    int rowHeight = 0;
    for (std::size_t i = first; i < end; ++i) {
      const int column = int(i - first);
      // Both edges are rounded down from the exact position, so rounding does not add up across a
      // row. Two columns in 101 with a gap of 8 are 46.5 each and become 0 to 46 and 54 to 101.
      const int left = int(column * (columnWidth + columnSpacing_));
      const int right = int((column + 1) * (columnWidth + columnSpacing_) - columnSpacing_);
      rowHeight = std::max(rowHeight, tileHeight(*tiles_[i], right - left));
      // The height stays 0 until the whole row has been measured.
      places.emplace_back(left, top, right - left, 0);
    }
    for (std::size_t i = rowStart; i < places.size(); ++i) places[i].setHeight(rowHeight);
    top += rowHeight + rowSpacing_;
  }
  return places;
}

int TileGrid::heightForWidth(int width) const {
  const auto places = arrange(width);
  // QRect::bottom() is the last pixel inside, hence the 1. An empty grid has height 0.
  return places.empty() ? 0 : places.back().bottom() + 1;
}

// All tiles on one line (a fixed grid: its columns), each at its ideal width.
QSize TileGrid::sizeHint() const {
  int widest = 0;
  for (const auto* tile : tiles_) widest = std::max(widest, tile->sizeHint().width());
  const int count = columns_.minimumWidth > 0 ? std::max(1, int(tiles_.size())) : std::max(1, columns_.count);
  // Five fixed columns with a widest tile of 120 and a gap of 8 give 632.
  const int width = std::max(widest, columns_.minimumWidth) * count + columnSpacing_ * (count - 1);
  return QSize(width, heightForWidth(width));
}

QSize TileGrid::minimumSizeHint() const {
  const int width = columns_.minimumWidth > 0 ? columns_.minimumWidth : 1;
  return QSize(width, heightForWidth(width));
}

void TileGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void TileGrid::place() {
  const auto places = arrange(width());
  // arrange() answers one place per tile in the same order, so one index serves both.
  for (std::size_t i = 0; i < tiles_.size(); ++i) tiles_[i]->setGeometry(places[i]);
}

}  // namespace tarnivox

#pragma once
// The grid the resolution pickers lay their rows and tiles out in: either as many columns of at
// least a minimum width as fit, or a fixed number of columns; the columns share the width
// equally. A row is as high as its highest tile at the column width (tiles whose height follows
// their width say so through heightForWidth). The tiles are the grid's own children, in order.

#include <vector>

#include <QWidget>

namespace tarnivox {

class TileGrid : public QWidget {
  Q_OBJECT

 public:
  struct Columns {
    int minimumWidth = 0;  // adaptive: as many columns of at least this width as fit
    int count = 0;         // fixed, when minimumWidth is 0
    static Columns adaptive(int minimumWidth) { return {minimumWidth, 0}; }
    static Columns fixed(int count) { return {0, count}; }
  };

  TileGrid(Columns columns, int columnSpacing, int rowSpacing, QWidget* parent = nullptr);

  // Takes ownership.
  void addTile(QWidget* tile);
  // Removes every tile (deleted once control returns to the event loop).
  void clear();
  const std::vector<QWidget*>& tiles() const { return tiles_; }

  int columnCount(int width) const;
  // Where each tile goes within `width`.
  std::vector<QRect> arrange(int width) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  Columns columns_;
  int columnSpacing_;
  int rowSpacing_;
  std::vector<QWidget*> tiles_;
};

}  // namespace tarnivox

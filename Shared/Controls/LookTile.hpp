#pragma once
// A selectable thumbnail that previews a colour transform: a small painted dusk landscape whose
// every colour goes through the caller's transform, with a title under it. The caller gives
// the title, whether the tile is selected, the transform and what a click does. Grids of tiles
// use four flexible columns (each at least 10 points, 8 apart).

#include <array>
#include <functional>


class QGridLayout;

#include "Entities/ColorAdjust/ChannelTables.hpp"
#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Controls/LiteralButton.hpp"

namespace tarnivox {

class LookTile : public LiteralButton {
  Q_OBJECT

 public:
  using Color = std::array<float, 3>;
  using Transform = std::function<Color(Color)>;

  struct Columns {
    static constexpr int count = 4;
    static constexpr double minimumWidth = 10;
    static constexpr double spacing = 8;

    // Sets `grid` up for tiles: the columns share the width equally, each at least the minimum
    // width, `spacing` apart.
    static void apply(QGridLayout& grid);
    // Puts the index-th tile in its cell, rows of `count` filled in order.
    static void place(QGridLayout& grid, LookTile* tile, int index);
  };

  // A click runs `action` (connected to `clicked`).
  LookTile(const QString& title, bool selected, Transform transform, std::function<void()> action,
           QWidget* parent = nullptr);

  // The transform that passes each colour through gamma tables, as a display shows it.
  static Transform through(ChannelTables tables);

  void setSelected(bool selected);
  bool isSelected() const { return isChecked(); }

  // The scene: a canvas rectangle painted through the transform (seven colours, five fills).
  void paintScene(QPainter& painter, const QRectF& canvas) const;
  // The preview's rectangle for a tile width: 1.6 : 1 across the whole width.
  QRectF previewRect() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr double aspect = 1.6;
  static constexpr double radius = 9;
  static constexpr double spacing = 5;
  static constexpr double titlePoints = 11.5;
  static constexpr double shrinkLimit = 0.8;
  static constexpr double hoverSeconds = 0.12;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void nextCheckState() override {}  // selection belongs to the caller

 private:
  int titleHeight() const;

  Transform transform_;
  AnimatedValue hover_;  // 0…1
};

}  // namespace tarnivox

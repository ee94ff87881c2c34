#pragma once
// The compact form of the main-tile map: an accent capsule with the layout's cells in white and
// a short accent bar on the Dock's side of the main cell. Hovering a cell that can carry the
// Dock previews the bar there; clicking it makes it the main tile.

#include <optional>

#include <QRectF>
#include <QString>
#include <QWidget>

#include "Entities/Studio/DockEdge.hpp"
#include "Entities/Studio/StudioLayout.hpp"
#include "Shared/Animation/AnimatedValue.hpp"

namespace tarnivox {

class StudioModel;

class StudioMainTileGlyph : public QWidget {
  Q_OBJECT

 public:
  explicit StudioMainTileGlyph(StudioModel& model, QWidget* parent = nullptr);

  static QString layoutName(StudioLayout layout);
  // Cell `tile` within a cell area of `area` points at the top-left corner.
  static QRectF cellRect(StudioLayout layout, int tile, QSizeF area = {areaWidth, areaHeight});
  // The main marker within a cell of this rectangle.
  static QRectF markerRect(DockEdge edge, const QRectF& cell);

  StudioModel& model() const { return model_; }
  std::optional<int> hovered() const { return hovered_; }
  // Cell `tile` in the widget's coordinates.
  QRectF cellAt(int tile) const;
  QString toolTipAt(QPointF position) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  static constexpr double areaWidth = 34;
  static constexpr double areaHeight = 12;
  static constexpr double spacing = 1.5;
  static constexpr double sideInset = 10;
  static constexpr double minimumHeight = 24;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void reflectModel();
  bool isHost(int tile) const;
  std::optional<int> cellUnder(QPointF position) const;
  QPointF areaOrigin() const;

  StudioModel& model_;
  std::optional<int> hovered_;
  AnimatedValue slide_;  // 0 shows the marker on the previous main cell, 1 on the current one
  int previousMain_ = 0;
  int shownMain_ = 0;
};

}  // namespace tarnivox

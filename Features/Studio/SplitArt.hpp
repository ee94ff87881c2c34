#pragma once
// A wide screen split by a studio layout, in a dark bezel: at 0 one seamless accent screen with
// one menu bar at its top left, at 1 the layout's screens apart (6-point gaps), rounded, each
// with its own menu bar. Everything between is a blend of those plain values, so a scene loop
// can move it. It takes whatever size its container gives it. Opaque, it draws what lies behind
// it from a picture made once, and paints in bands (Shared/Animation/FramePainting.hpp).

#include <vector>

#include <QWidget>

#include "Entities/Studio/StudioLayout.hpp"
#include "Shared/Animation/FramePainting.hpp"

class QPainter;

namespace tarnivox {

class SplitArt : public QWidget {
  Q_OBJECT

 public:
  struct Tile {
    QRectF rect;
    double radius;
    double barOpacity;
  };

  static constexpr double gap = 6;
  static constexpr double tileRadius = 6;
  static constexpr double barHeight = 6;
  static constexpr double screenRadius = 8;
  static constexpr double bezel = 4;
  static constexpr double bezelRadius = 11;

  SplitArt(StudioLayout layout, double split, QWidget* parent = nullptr);

  StudioLayout layout() const { return layout_; }
  double split() const { return split_; }
  // 0 whole, 1 split.
  void setSplit(double split);

  // The tiles within the bezel's inside `screen`, row-major.
  static std::vector<Tile> tiles(StudioLayout layout, double split, const QRectF& screen);
  static void paint(QPainter& painter, StudioLayout layout, double split, const QRectF& bounds);

  QSize sizeHint() const override { return {200, 80}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  StudioLayout layout_;
  double split_;
  Backdrop backdrop_;
};

}  // namespace tarnivox

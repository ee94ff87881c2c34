#pragma once
// Arranging displays: the external display, held by the hand, slides down and to the left
// until it stands beside the laptop on the same bottom line.

#include <QPointF>

#include "Screens/MainWindow/Tour/TourScene.hpp"
#include "Shared/Animation/FramePainting.hpp"

namespace tarnivox {

class DeskScene : public TourScene {
  Q_OBJECT

 public:
  struct Look {
    QPointF displayOffset;  // from the display's resting place (y grows down)
    QPointF handOffset;     // from the resting place's top-trailing corner
  };
  static Look look(double moved);
  static constexpr QSizeF laptop{130, 82};
  static constexpr QSizeF display{170, 102};
  static constexpr double spacing = 4;
  // Room around the row for the display and the hand while they are out of place.
  static constexpr QSizeF margin{64, 48};

  explicit DeskScene(double moved, QWidget* parent = nullptr);
  // The display's resting place and where it is drawn now, in the scene.
  QRectF restingDisplay() const;
  QRectF drawnDisplay() const;
  QPointF handCentre() const;
  QRegion movingArea(double moved) const override;
  int pieceBuilds() const override { return display_.builds() + hand_.builds(); }

 protected:
  void paintStill(QPainter& painter) override;
  void paintScene(QPainter& painter) override;

 private:
  // The display and the hand are pictures made once, which a frame moves.
  PiecePicture display_;
  PiecePicture hand_;
};

}  // namespace tarnivox

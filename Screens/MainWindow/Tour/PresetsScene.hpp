#pragma once
// A preset and its rule: the rule's lightning turns yellow and grows while the "Работа" chip
// turns to the accent colour with a white title.

#include "Screens/MainWindow/Tour/TourScene.hpp"

namespace tarnivox {

class PresetsScene : public TourScene {
  Q_OBJECT

 public:
  struct Look {
    double workOn;      // how much "Работа" shows as on
    double boltYellow;  // 0 secondary, 1 yellow
    double boltScale;
  };
  static Look look(double applied);

  explicit PresetsScene(double applied, QWidget* parent = nullptr);
  QRegion movingArea(double applied) const override;

 protected:
  void paintStill(QPainter& painter) override;
  void paintScene(QPainter& painter) override;

 private:
  // Goes through the scene at `applied`: draws on `painter` (when given) the parts that move
  // (`moving`) or those that stand still, and adds where the moving ones lie to `area` (when given).
  void layOut(double applied, bool moving, QPainter* painter, QRegion* area) const;
};

}  // namespace tarnivox

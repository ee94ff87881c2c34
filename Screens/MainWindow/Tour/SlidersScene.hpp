#pragma once
// Display controls: brightness rises while contrast and volume fall, and "2560×1440" becomes
// the selected resolution. Always 300 points wide.

#include <array>

#include <QRectF>

#include "Screens/MainWindow/Tour/TourScene.hpp"

namespace tarnivox {

class SlidersScene : public TourScene {
  Q_OBJECT

 public:
  struct Look {
    std::array<double, 3> fractions;  // brightness, contrast, volume
    double chosenChip;                // how much "2560×1440" shows the accent
  };
  static Look look(double high);
  static constexpr double sceneWidth = 300;
  static constexpr double symbolColumn = 18;
  static constexpr double gap = 8;

  explicit SlidersScene(double high, QWidget* parent = nullptr);
  // The track of row `row` and its filled part, in the scene.
  QRectF track(int row) const;
  QRectF fill(int row) const;
  QRegion movingArea(double high) const override;

 protected:
  void paintStill(QPainter& painter) override;
  void paintScene(QPainter& painter) override;

 private:
  QRectF filled(int row, double high) const;
  // The value chip `index` (0…2), in the scene.
  static QRectF valueChip(int index);
};

}  // namespace tarnivox

#pragma once
// The menu bar and the control panel: the panel grows out of its top-trailing corner while it
// fades in, the sun lights up in the accent colour and the shortcut's key cap grows by a tenth.
// Fills whatever room it is given.

#include <array>

#include "Screens/MainWindow/Tour/TourScene.hpp"
#include "Shared/Animation/FramePainting.hpp"

namespace tarnivox {

class PanelScene : public TourScene {
  Q_OBJECT

 public:
  struct Look {
    double panelScale;
    double panelOpacity;
    double keyFill;  // opacity of the primary colour behind the key cap
    double keyScale;
    double sunAccent;  // 0 primary, 1 accent
  };
  static Look look(double open);
  static constexpr std::array<double, 3> barWidths{70, 46, 88};
  static constexpr double panelWidth = 170;

  explicit PanelScene(double open, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {480, 250}; }
  QRegion movingArea(double open) const override;
  // How many pictures of the panel and of the key cap's keys have been made.
  int pieceBuilds() const override;

 protected:
  void paintStill(QPainter& painter) override;
  void paintScene(QPainter& painter) override;

 private:
  // What moves is pictures made once, which a frame scales and fades: the sun in either colour,
  // the panel, and the key cap's capsule and keys.
  void paintPanel(QPainter& painter) const;
  void paintKeys(QPainter& painter) const;

  PiecePicture sun_;
  PiecePicture accentSun_;
  PiecePicture panel_;
  PiecePicture cap_;
  PiecePicture keys_;
};

}  // namespace tarnivox

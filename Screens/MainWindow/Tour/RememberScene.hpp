#pragma once
// Settings brought back: the faded display returns to full strength, the broken link turns
// into a whole link in the accent colour, a star lights up on the display and the badge
// "Настройки восстановлены" fades in below.

#include "Screens/MainWindow/Tour/TourScene.hpp"
#include "Shared/Animation/FramePainting.hpp"

namespace tarnivox {

class RememberScene : public TourScene {
  Q_OBJECT

 public:
  struct Look {
    double displayOpacity;
    double wholeLink;  // 0 the broken link, 1 the whole one (cross-faded)
    double starOpacity;
    double badgeOpacity;
  };
  static Look look(double restored);
  static constexpr QSizeF laptop{130, 82};
  static constexpr QSizeF display{160, 96};
  static inline const QString badgeText = QStringLiteral("Настройки восстановлены");

  explicit RememberScene(double restored, QWidget* parent = nullptr);

  QRegion movingArea(double restored) const override;
  int pieceBuilds() const override;

 protected:
  void paintStill(QPainter& painter) override;
  void paintScene(QPainter& painter) override;

 private:
  void paintBadge(QPainter& painter) const;
  // What fades in and out, each a picture made once and drawn at its opacity: the broken link,
  // the whole link, the display faded and at full strength, its star and the badge.
  PiecePicture brokenLink_;
  PiecePicture wholeLink_;
  PiecePicture fadedDisplay_;
  PiecePicture display_;
  PiecePicture star_;
  PiecePicture badge_;
};

}  // namespace tarnivox

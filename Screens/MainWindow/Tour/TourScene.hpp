#pragma once
// The drawings of the welcome tour: each paints one picture from one flag in 0…1, from its
// picture before (0) to its picture after (1). Offsets, sizes, scales and opacities are interpolated and
// colours blended; a symbol swap cross-fades. The numbers each scene draws with are worked out
// by a pure `look(flag)` that tests read. The scenes are pictures only: hidden from assistive
// technologies by the card that holds them. A scene is opaque and draws in bands, so that a
// frame of its loop costs a repaint of the scene alone on the calling thread.

#include <QString>
#include <QWidget>

#include "Shared/Animation/FramePainting.hpp"

class QPainter;

namespace tarnivox {

class TourScene : public QWidget {
  Q_OBJECT

 public:
  explicit TourScene(double flag, QWidget* parent = nullptr);
  double flag() const { return flag_; }
  void setFlag(double flag);

  // a + (b − a) · t.
  static double mix(double from, double to, double t) { return from + (to - from) * t; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  virtual void paintScene(QPainter& painter) = 0;

 private:
  double flag_;
  Backdrop backdrop_;
};

// A miniature display: a rounded accent-to-purple screen with a white menu-bar strip and a
// white symbol in its middle, exactly `width` × `height`.
class ScreenArt : public QWidget {
  Q_OBJECT

 public:
  ScreenArt(double width, double height, QString symbol, QWidget* parent = nullptr);
  static void paint(QPainter& painter, const QRectF& rect, const QString& symbol);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString symbol_;
};

}  // namespace tarnivox

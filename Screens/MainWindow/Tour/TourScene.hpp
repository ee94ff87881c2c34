#pragma once
// The drawings of the welcome tour: each paints one picture from one flag in 0…1, from its
// picture before (0) to its picture after (1). Offsets, sizes, scales and opacities are interpolated and
// colours blended; a symbol swap cross-fades. The numbers each scene draws with are worked out
// by a pure `look(flag)` that tests read. The scenes are pictures only: hidden from assistive
// technologies by the card that holds them. A scene is opaque and draws in bands, so that a
// frame of its loop costs a repaint of the scene alone on the calling thread. What does not
// move is drawn once into a still picture, over what lies behind the scene; a frame copies that
// picture and draws what moves over it, and only in the rectangle what moves covers before and
// after the change, so the picture is the same as if all of it were drawn again.

#include <QPixmap>
#include <QRectF>
#include <QRegion>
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

  // The part of the scene what moves covers at `flag`, edges and shadows included, in whole
  // pixels and one more around for antialiased edges.
  virtual QRegion movingArea(double /*flag*/) const { return rect(); }
  // How many times the still picture has been made.
  int stillBuilds() const { return stillBuilds_; }
  // How many pictures of the pieces that move have been made (see `PiecePicture`).
  virtual int pieceBuilds() const { return 0; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  // What does not move, drawn under what moves; drawn only when the still picture is made.
  virtual void paintStill(QPainter& painter) { Q_UNUSED(painter) }
  // What moves, drawn over the still picture at each frame.
  virtual void paintScene(QPainter& painter) = 0;

  // `area` in whole pixels, and one more around it.
  static QRegion around(const QRectF& area) { return area.toAlignedRect().adjusted(-1, -1, 1, 1); }
  // Whether the flag rests at one of its ends, where a piece's picture must be exact.
  bool atRest() const { return flag() == 0 || flag() == 1; }
  // The box around a symbol's centre that its picture covers.
  static QRectF symbolBox(double points) { return QRectF(-0.6 * points, -0.6 * points, 1.2 * points, 1.2 * points); }
  // A picture of the display art of `size` (see `ScreenArt`), its origin at its top-left corner,
  // each of its layers drawn at `opacity`.
  static PiecePicture displayPiece(QSizeF size, double opacity = 1);

 private:
  const QPixmap& stillPicture(double ratio);

  double flag_;
  Backdrop backdrop_;
  QPixmap still_;
  qint64 stillBehind_ = 0;
  int stillBuilds_ = 0;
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

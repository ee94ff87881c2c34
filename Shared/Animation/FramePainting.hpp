#pragma once
// Helpers for widgets that animate without end and must keep each frame cheap.
//
// An opaque widget (WA_OpaquePaintEvent) repaints alone: the widgets behind it are left alone,
// so it draws what they show under it itself, from a `Backdrop` made once. And Qt's raster
// engine hands a fill of 96 spans or more to its thread pool and waits for it, which wakes
// threads for every frame: `paintInBands` draws in bands few enough rows high that Qt fills
// them on the calling thread (a clip never changes an edge's coverage, so the picture is the
// same).
//
//   setAttribute(Qt::WA_OpaquePaintEvent);
//   ... paintEvent: painter.drawPixmap(0, 0, backdrop_.picture(*this, ratio));
//                   paintInBands(painter, event->rect(), ratio, [&](QPainter& band) { ... });

#include <functional>
#include <vector>

#include <QPixmap>
#include <QPoint>
#include <QRectF>
#include <QSize>

class QPainter;
class QRect;
class QWidget;

namespace tarnivox {

// Device rows of a band: a rounded shape has three spans a row, and a shape clipped to a rounded
// one up to four.
inline constexpr int bandRows = 20;

void paintInBands(QPainter& painter, const QRect& area, double ratio, const std::function<void(QPainter&)>& paint);

// The ratio of the device a painter paints on: a render for review may be sharper than the
// screen the widget is on.
double paintRatio(const QPainter& painter, const QWidget& widget);

// What the widgets behind a widget draw under it, each on its own from the window down.
class Backdrop {
 public:
  // Made again when the widget's size, place in its window, palette or the ratio changed.
  const QPixmap& picture(const QWidget& widget, double ratio);
  void reset() { picture_ = QPixmap(); }
  // How many times it has been made.
  int builds() const { return builds_; }

 private:
  QPixmap picture_;
  double ratio_ = 0;
  qint64 palette_ = 0;
  QPoint place_;
  QSize size_;
  int builds_ = 0;
};

// A piece of a scene that frames only move, fade or scale (a panel with its shadow, a symbol):
// drawn once into a picture, which each frame copies or scales at the painter's opacity instead
// of drawing the piece's shapes again. A picture is made for the scale and the fraction of a
// device pixel the piece's origin falls on, so an exact frame (the piece at rest) is the same
// as painting the piece there; a frame in between scales the nearest picture made. The pictures
// are made again after a change of the device pixel ratio or the palette.
//
//   PiecePicture panel_{QRectF(-170, -4, 180, 120), [this](QPainter& p) { paintPanel(p); }};
//   ... paintScene: panel_.draw(painter, *this, corner, scale, ratio, atRest);
class PiecePicture {
 public:
  // `box`: what the piece covers around its origin at scale 1, edges and shadow included.
  // `paint` draws the piece about its origin, with the painter's antialiasing on.
  PiecePicture(QRectF box, std::function<void(QPainter&)> paint);

  // Draws the piece with its origin at `origin` (in the painter's coordinates, which may be
  // moved but neither scaled nor turned), scaled by `scale` about it. `exact`: the piece is at
  // rest, so a picture is made for this scale and place unless one is (a few are kept);
  // otherwise the nearest picture made is scaled. `widget`'s palette is the one it is drawn in.
  void draw(QPainter& painter, const QWidget& widget, QPointF origin, double scale, double ratio, bool exact);
  void reset() { made_.clear(); }
  // How many pictures have been made.
  int builds() const { return builds_; }

 private:
  struct Made {
    double scale;
    QPointF fraction;  // of the origin's device pixel
    QPoint corner;     // the picture's corner from the origin's device pixel, in device pixels
    QPixmap picture;
  };
  const Made& make(double scale, QPointF fraction, double ratio);
  const Made* nearest(double scale) const;

  QRectF box_;
  std::function<void(QPainter&)> paint_;
  double ratio_ = 0;
  qint64 palette_ = 0;
  std::vector<Made> made_;
  int builds_ = 0;
};

}  // namespace tarnivox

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

#include <QPixmap>
#include <QPoint>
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

}  // namespace tarnivox

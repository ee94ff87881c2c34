/*
 * Paints a fixed-size miniature of a display, with a hidden wallpaper child as its picture source.
 * The child loads and keeps the image, its imageChanged signal schedules a repaint here, and
 * paintEvent has it draw into this widget's rounded clip. A change of display goes straight to the
 * child, so no display id is kept here.
 */
#include "Widgets/DisplayCard/DisplayThumbnail.hpp"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "Widgets/DisplayCard/DisplayWallpaper.hpp"

namespace tarnivox {

DisplayThumbnail::DisplayThumbnail(DisplayID display, double width, const DesktopPictures* pictures, QWidget* parent)
    : QWidget(parent), wallpaper_(new DisplayWallpaper(display, pictures, this)) {
  // The picture is drawn here, inside the rounded frame; the wallpaper view only loads it.
  wallpaper_->setVisible(false);
  connect(wallpaper_, &DisplayWallpaper::imageChanged, this, qOverload<>(&QWidget::update));
  const QSizeF points = sizeFor(width);
  setFixedSize(int(std::lround(points.width())), int(std::lround(points.height())));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DisplayThumbnail::setDisplay(DisplayID display) { wallpaper_->setDisplay(display); }

void DisplayThumbnail::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF frame = rect();
  QPainterPath shape;
  shape.addRoundedRect(frame, cornerRadius, cornerRadius);
  p.save();
  p.setClipPath(shape);
  wallpaper_->paintPicture(p, frame);
  p.fillRect(QRectF(frame.left(), frame.top(), frame.width(), stripHeight), QColor::fromRgbF(1, 1, 1, stripOpacity));
  p.restore();
  // A pen is centred on its path: moving the frame in by half of 0.5, which is 0.25 on each side,
  // keeps the whole line inside the widget, and the radius shrinks by the same 0.25 to follow the
  // clip's curve.
  const double inset = borderWidth / 2;
  p.setPen(QPen(QColor::fromRgbF(0, 0, 0, borderOpacity), borderWidth));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(frame.adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
}

}  // namespace tarnivox

/*
 * Loads a display's desktop picture on a worker pool and draws it, or a gradient in its place. A
 * request goes from load to downsampled on a pool thread, then to store on the main thread, which
 * emits imageChanged so that a host drawing through paintPicture can repaint. The worker uses
 * copies of the display id and the path and leaves the widget's members alone.
 */
#include "Widgets/DisplayCard/DisplayWallpaper.hpp"

#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QRadialGradient>

#include "Entities/Services/Display/DesktopPictures.hpp"
#include "Shared/Common/BlockingWork.hpp"

namespace tarnivox {

DisplayWallpaper::DisplayWallpaper(DisplayID display, const DesktopPictures* pictures, QWidget* parent)
    : QWidget(parent), display_(display), pictures_(pictures) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  load();
}

void DisplayWallpaper::setDisplay(DisplayID display) {
  if (display_ == display) return;
  display_ = display;
  load();
}

void DisplayWallpaper::load() {
  if (!pictures_) return;
  const auto file = pictures_->pictureFile(display_);
  if (!file) return;  // no screen or no picture: what is shown stays
  // The pointer is tested only inside the queued call, on the thread where widgets are deleted.
  // The application object receives that call because the view itself may no longer exist when the
  // worker finishes.
  QPointer<DisplayWallpaper> view(this);
  blockingWorkPool().start([view, display = display_, file = QString::fromStdString(*file)] {
    auto image = downsampled(file);
    // Back on the main thread, where the view may be gone by then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [view, display, image = std::move(image)]() mutable {
          if (view) view->store(display, std::move(image));
        },
        Qt::QueuedConnection);
  });
}

void DisplayWallpaper::store(DisplayID display, std::optional<QImage> image) {
  if (display != display_) return;  // the view shows another display by now
  // A failed decode is stored too, as none, so an earlier display's picture gives way to the
  // gradient.
  image_ = std::move(image);
  update();
  emit imageChanged();
}

std::optional<QImage> DisplayWallpaper::downsampled(const QString& file) {
  QImageReader reader(file);
  reader.setAutoTransform(true);
  QSize size = reader.size();
  if (!size.isValid()) return std::nullopt;
  // The orientation may swap the sides; the bound holds for the longer one either way.
  if (size.width() > maximumPixels || size.height() > maximumPixels)
    size = size.scaled(maximumPixels, maximumPixels, Qt::KeepAspectRatio);
  // The size has to be set before read, which then returns the reduced image: 5120 × 2880 comes
  // out as 640 × 360. Smaller pictures keep their size.
  reader.setScaledSize(size);
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image;
}

void DisplayWallpaper::paintFallback(QPainter& painter, const QRectF& rect) {
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  painter.fillRect(rect, QColor::fromRgbF(0.10f, 0.06f, 0.24f));
  struct Glow {
    QColor colour;
    QPointF centre;
    double radius;
  };
  // Centres and radii are fractions of the view. The third centre, at 1.10, lies below the bottom
  // edge, and its radius of 0.70 lets the glow reach up to 0.40 of the height.
  const Glow glows[] = {{QColor::fromRgbF(1.00f, 0.48f, 0.33f), {0.12, 0.18}, 0.55},
                        {QColor::fromRgbF(0.70f, 0.29f, 0.88f), {0.88, 0.26}, 0.55},
                        {QColor::fromRgbF(0.18f, 0.36f, 1.00f), {0.50, 1.10}, 0.70}};
  for (const auto& glow : glows) {
    // An ellipse sized to the view: a unit circle, stretched.
    painter.save();
    painter.translate(rect.left() + glow.centre.x() * rect.width(), rect.top() + glow.centre.y() * rect.height());
    painter.scale(rect.width(), rect.height());
    QRadialGradient gradient(QPointF(0, 0), glow.radius);
    gradient.setColorAt(0, glow.colour);
    QColor clear = glow.colour;
    clear.setAlphaF(0);
    gradient.setColorAt(1, clear);
    painter.fillRect(QRectF(-glow.radius, -glow.radius, 2 * glow.radius, 2 * glow.radius), gradient);
    painter.restore();
  }
  painter.restore();
}

void DisplayWallpaper::paintPicture(QPainter& painter, const QRectF& rect) const {
  if (!image_ || image_->isNull()) {
    paintFallback(painter, rect);
    return;
  }
  // Fill the frame keeping the proportions; the middle shows.
  const QSizeF picture = image_->size();
  // The larger ratio covers both sides. A 640 × 360 picture in a 58 × 37 frame has ratios 0.091
  // and 0.103; the second draws it about 65.8 × 37, so some 3.9 is cut off at the left and at the
  // right.
  const double scale = std::max(rect.width() / picture.width(), rect.height() / picture.height());
  const QSizeF drawn = picture * scale;
  const QRectF target(rect.center().x() - drawn.width() / 2, rect.center().y() - drawn.height() / 2, drawn.width(),
                      drawn.height());
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, *image_);
  painter.restore();
}

void DisplayWallpaper::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintPicture(painter, rect());
}

}  // namespace tarnivox

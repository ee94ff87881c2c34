/*
 * Shows the latest frame of a shared layer, scaled to fit and turned about the view's centre, with
 * an optional overlay kept at full size on top. The layer's change callback only schedules a
 * repaint; painting then fetches the current frame. Pointer and key events are reported through
 * callbacks before the default handling.
 */
#include "Platform/PictureInPicture/PictureInPictureContentView.hpp"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace tarnivox {

PictureInPictureContentView::PictureInPictureContentView(std::shared_ptr<FrameLayer> layer, QWidget* overlay)
    : layer_(std::move(layer)), overlay_(overlay) {
  resize(480, 270);
  // Tracking delivers moves without a pressed button, so onActivity hears of plain pointer motion.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // Qt no longer clears the background, so paintEvent has to cover the whole view; its black fill
  // does.
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  if (overlay_ != nullptr) {
    overlay_->setParent(this);
    overlay_->setGeometry(rect());
  }
  QPointer<PictureInPictureContentView> self(this);
  layer_->setOnChange([self] {
    // Queuing to the application object makes the update run on its thread, whichever thread
    // reports the change. The guarded pointer is tested there, as the view may be gone by then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self] {
          if (self) self->update();
        },
        Qt::QueuedConnection);
  });
}

// The layer is shared and can outlive the view, so the callback is taken back.
PictureInPictureContentView::~PictureInPictureContentView() { layer_->setOnChange({}); }

void PictureInPictureContentView::setPointerHidden(bool hidden) {
  if (hidden)
    setCursor(Qt::BlankCursor);
  else
    unsetCursor();
}

void PictureInPictureContentView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  const auto contents = layer_->contents();
  if (!contents || contents->width <= 0 || contents->height <= 0) return;
  // QImage wraps these pixels without copying them, so contents must stay alive until drawImage
  // has finished.
  const QImage image(contents->data(), contents->width, contents->height,
                     static_cast<qsizetype>(contents->bytesPerRow), QImage::Format_ARGB32);
  const QRectF source(contentsRect.minX() * contents->width, contentsRect.minY() * contents->height,
                      contentsRect.width() * contents->width, contentsRect.height() * contents->height);
  if (source.isEmpty()) return;
  // The picture's own box: the view, turned back when the picture is turned a quarter.
  const bool swaps = quarterTurns % 2 != 0;
  const QSizeF box = swaps ? QSizeF(height(), width()) : QSizeF(width(), height());
  // The smaller ratio fits the whole source. In a 480 by 270 view, a 1920 by 1080 source turned a
  // quarter has the box 270 by 480, so the scale is 0.140625 and it is drawn 270 wide before
  // turning.
  const double scale = std::min(box.width() / source.width(), box.height() / source.height());
  const QSizeF shown(source.width() * scale, source.height() * scale);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.translate(width() / 2.0, height() / 2.0);
  // The turn is combined with the translation, so it happens around the view's centre, where the
  // picture is centred too.
  painter.setTransform(transform, true);
  painter.drawImage(QRectF(QPointF(-shown.width() / 2, -shown.height() / 2), shown), image, source);
}

void PictureInPictureContentView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (overlay_ != nullptr) overlay_->setGeometry(rect());
}

void PictureInPictureContentView::mouseMoveEvent(QMouseEvent* event) {
  onActivity();
  QWidget::mouseMoveEvent(event);
}

void PictureInPictureContentView::enterEvent(QEnterEvent* event) {
  onActivity();
  QWidget::enterEvent(event);
}

void PictureInPictureContentView::keyPressEvent(QKeyEvent* event) {
  // A key that the callback does not take goes on to the default handling.
  if (onKey(KeyPress{event->key(), event->modifiers(), event->text().toStdString()})) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tarnivox

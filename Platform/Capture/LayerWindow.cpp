/*
 * Paints frame layers in the order they were added and repaints when one gets a new picture.
 * addLayer() hooks the layer's change callback, which queues an update() on the main thread.
 * paintEvent() then draws the window's own content, the layers, and whatever a subclass puts on
 * top.
 */
#include "Platform/Capture/LayerWindow.hpp"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace tarnivox {

LayerWindow::LayerWindow(WindowServer& server) : ServerWindow(server) {}

LayerWindow::~LayerWindow() {
  // Layers are shared and may outlive the window, so their callbacks are unhooked.
  for (const auto& layer : layers_) layer->setOnChange({});
}

void LayerWindow::addLayer(std::shared_ptr<FrameLayer> layer) {
  // A queued call can run after the window is gone; the guarded pointer is null by then.
  QPointer<LayerWindow> self(this);
  layer->setOnChange([self] {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self] {
          if (self) self->update();
        },
        Qt::QueuedConnection);
  });
  layers_.push_back(std::move(layer));
  update();
}

void LayerWindow::paintLayer(QPainter& painter, const FrameLayer& layer) {
  const auto contents = layer.contents();
  const QRectF bounds(layer.frame.minX(), layer.frame.minY(), layer.frame.width(), layer.frame.height());
  if (!contents || contents->width <= 0 || contents->height <= 0 || bounds.isEmpty()) return;
  // The image wraps the pixels without copying them, so `contents` must stay held until drawing
  // ends.
  const QImage image(contents->data(), contents->width, contents->height,
                     static_cast<qsizetype>(contents->bytesPerRow), QImage::Format_ARGB32);
  QRectF target = bounds;
  if (layer.gravity == FrameLayer::Gravity::resizeAspect) {
    // The smaller ratio fits both sides: 1920 × 1080 in 400 × 400 becomes 400 × 225, centred.
    const double scale = std::min(bounds.width() / contents->width, bounds.height() / contents->height);
    const QSizeF size(contents->width * scale, contents->height * scale);
    target = QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
  }
  painter.save();
  if (layer.cornerRadius > 0) {
    QPainterPath clip;
    // Rounds the layer's frame, not the fitted picture, which may be smaller.
    clip.addRoundedRect(bounds, layer.cornerRadius, layer.cornerRadius);
    painter.setClipPath(clip);
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image);
  painter.restore();
}

void LayerWindow::paintEvent(QPaintEvent* event) {
  ServerWindow::paintEvent(event);
  QPainter painter(this);
  for (const auto& layer : layers_) paintLayer(painter, *layer);
  paintOverLayers(painter);
}

}  // namespace tarnivox

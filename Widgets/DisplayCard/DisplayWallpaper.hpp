#pragma once
// A display's desktop picture: the picture file of the display's screen, decoded to at most 640
// pixels on its longer side off the main thread, drawn to fill its frame (the excess cut off);
// until then, and when there is none, a drawn gradient. Nothing is cached: each view decodes its
// own picture. A decode is kept only while the view still shows the display it was made for, so
// a slow decode of an earlier display never replaces the newer picture.

#include <optional>
#include <string>

#include <QImage>
#include <QWidget>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

class DesktopPictures;

class DisplayWallpaper : public QWidget {
  Q_OBJECT

 public:
  // Without `pictures` the view shows the gradient.
  DisplayWallpaper(DisplayID display, const DesktopPictures* pictures, QWidget* parent = nullptr);

  DisplayID display() const { return display_; }
  // Loads the new display's picture; the current one stays until that load has a result.
  void setDisplay(DisplayID display);
  const std::optional<QImage>& image() const { return image_; }

  // Draws the picture (or the gradient) filling `rect`, cut to it.
  void paintPicture(QPainter& painter, const QRectF& rect) const;
  static void paintFallback(QPainter& painter, const QRectF& rect);

  // The file's first image decoded so that its longer side is at most `maximumPixels`, turned
  // upright; none when it cannot be read.
  static std::optional<QImage> downsampled(const QString& file);
  static constexpr int maximumPixels = 640;

 signals:
  // A load stored its result (a picture, or none when decoding failed).
  void imageChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void load();
  void store(DisplayID display, std::optional<QImage> image);

  DisplayID display_;
  const DesktopPictures* pictures_;
  std::optional<QImage> image_;
};

}  // namespace tarnivox

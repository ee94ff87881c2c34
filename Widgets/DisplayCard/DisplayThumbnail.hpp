#pragma once
// A small picture of a display: its desktop picture (`DisplayWallpaper`) with a light strip along
// the top, in a rounded frame with a hairline border, `width` × `width` · 37 / 58 points whatever
// the display's shape.

#include <QWidget>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

class DesktopPictures;
class DisplayWallpaper;

class DisplayThumbnail : public QWidget {
  Q_OBJECT

 public:
  DisplayThumbnail(DisplayID display, double width, const DesktopPictures* pictures, QWidget* parent = nullptr);

  void setDisplay(DisplayID display);
  DisplayWallpaper* wallpaper() const { return wallpaper_; }
  static QSizeF sizeFor(double width) { return {width, width * 37 / 58}; }

  static constexpr double defaultWidth = 58;
  static constexpr double stripHeight = 4;
  static constexpr double stripOpacity = 0.35;
  static constexpr double cornerRadius = 7;
  static constexpr double borderOpacity = 0.25;
  static constexpr double borderWidth = 0.5;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DisplayWallpaper* wallpaper_;
};

}  // namespace tarnivox

#pragma once
// A miniature of a desktop of a given size in points: wallpaper, menu bar, Dock and one
// application window, each with a fixed size in desktop points scaled down by one common
// factor, so a larger desktop shows them smaller. It previews how much fits on a screen at a
// point size. The window follows the light or dark look of the palette; the rest does not.
// It has no size of its own (it fills what its parent gives it) and is decorative: assistive
// technologies pass over it.
//
// The picture is plain geometry, a list of filled shapes that paint draws in order and tests
// read.

#include <vector>

#include <QBrush>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include "Shared/Style/Panel.hpp"

namespace tarnivox {

class MiniDesktop : public QWidget {
  Q_OBJECT

 public:
  explicit MiniDesktop(QSizeF size, QWidget* parent = nullptr);

  QSizeF desktopSize() const { return size_; }
  void setDesktopSize(QSizeF size);

  struct Shape {
    enum class Part { canvas, wallpaper, menuBar, dock, window, sidebar, windowButton, contentLine, sidebarLine };
    // What the shape is cut to: nothing, the desktop, or the window (within the desktop).
    enum class Clip { none, desktop, window };
    Part part;
    QRectF rect;
    double radius;  // of the corners; 0 for a plain rectangle
    QBrush brush;
    Clip clip;
  };
  struct Picture {
    double scale = 0;  // desktop points to canvas points; 0 when nothing but the canvas shows
    QRectF desktop;
    QRectF window;
    double windowRadius = 0;
    std::vector<Shape> shapes;
  };
  // The picture of a desktop of `size` on a canvas of `canvas`.
  static Picture picture(QSizeF size, QSizeF canvas, Panel::Appearance appearance);
  static void paint(QPainter& painter, const Picture& picture);

  // Sizes in desktop points.
  static constexpr double menuBarHeight = 24;
  static constexpr double minimumMenuBarHeight = 2;  // canvas points
  static constexpr double dockWidth = 440;
  static constexpr double dockHeight = 54;
  static constexpr double dockBottom = 62;  // from the desktop's bottom edge to the Dock's top
  static constexpr double dockRadius = 12;
  static constexpr double windowWidth = 900;
  static constexpr double windowHeight = 600;
  static constexpr double windowRadius = 10;
  static constexpr double minimumWindowRadius = 1.5;  // canvas points
  static constexpr double sidebarWidth = 200;
  static constexpr double lineHeight = 10;
  static constexpr double linePitch = 30;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSizeF size_;
};

}  // namespace tarnivox

/*
 * Turns a desktop size into a list of filled shapes and paints them. picture() depends only on its
 * arguments: it finds one scale, centres the scaled desktop on the canvas and lays out the window
 * and its lines in canvas coordinates. paint() draws the list from first to last and changes the
 * clip when a shape asks for another, so the order of the push_back calls is the stacking order.
 * The widget keeps just the desktop size and builds the picture anew for each paint.
 */
#include "Shared/Controls/MiniDesktop.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tarnivox {

namespace {

// Decorative: present in the tree, but assistive technologies skip it.
class DecorativeAccessible : public QAccessibleWidget {
 public:
  explicit DecorativeAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.invisible = true;
    return state;
  }
};

QAccessibleInterface* decorativeDesktops(const QString&, QObject* object) {
  // Null tells Qt that this factory does not serve the object.
  if (auto* desktop = qobject_cast<MiniDesktop*>(object)) return new DecorativeAccessible(desktop);
  return nullptr;
}

QColor grey(double white) { return QColor::fromRgbF(float(white), float(white), float(white)); }
QColor whiteAt(double opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }

// Shares of the full line width, taken in turn so that the lines end raggedly like text.
constexpr std::array lineShares{0.82, 0.92, 0.70, 0.88, 0.60};

}  // namespace

MiniDesktop::MiniDesktop(QSizeF size, QWidget* parent) : QWidget(parent), size_(size) {
  // Factories are global to the process, so the static installs this one once however many
  // miniatures are made.
  static const bool installed = [] {
    QAccessible::installFactory(decorativeDesktops);
    return true;
  }();
  (void)installed;
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MiniDesktop::setDesktopSize(QSizeF size) {
  if (size == size_) return;
  size_ = size;
  update();
}

MiniDesktop::Picture MiniDesktop::picture(QSizeF size, QSizeF canvas, Panel::Appearance appearance) {
  using Part = Shape::Part;
  using Clip = Shape::Clip;
  Picture p;
  p.shapes.push_back({Part::canvas, QRectF(QPointF(0, 0), canvas), 0, QColor(Qt::black), Clip::none});
  // Written as a negation so that NaN fails it too; what remains is the black canvas.
  if (!(size.width() > 0 && size.height() > 0)) return p;
  const double k = std::min(canvas.width() / size.width(), canvas.height() / size.height());
  // A canvas without width or height: nothing would be visible, and the text lines, 30 k
  // apart, would never end.
  if (!(k > 0) || !std::isfinite(k)) return p;
  p.scale = k;

  const QSizeF shown = size * k;
  // A desktop of 1600 by 900 on a canvas of 160 by 100 gets k = 0.1 and becomes 160 by 90, leaving
  // 5 of black canvas above and below.
  const QRectF d(QPointF((canvas.width() - shown.width()) * 0.5, (canvas.height() - shown.height()) * 0.5), shown);
  p.desktop = d;
  QLinearGradient wallpaper(d.topLeft(), d.bottomRight());
  wallpaper.setColorAt(0, QColor::fromRgbF(0.20f, 0.27f, 0.62f));
  wallpaper.setColorAt(0.5, QColor::fromRgbF(0.55f, 0.42f, 0.75f));
  wallpaper.setColorAt(1, QColor::fromRgbF(0.96f, 0.62f, 0.48f));
  p.shapes.push_back({Part::wallpaper, d, 0, wallpaper, Clip::none});

  // At k = 0.05 the bar would be 1.2 high, so it is drawn 2 high.
  const double m = std::max(minimumMenuBarHeight, menuBarHeight * k);
  p.shapes.push_back({Part::menuBar, QRectF(d.left(), d.top(), d.width(), m), 0, whiteAt(0.4), Clip::desktop});
  p.shapes.push_back({Part::dock,
                      QRectF(d.center().x() - dockWidth / 2 * k, d.bottom() - dockBottom * k, dockWidth * k,
                             dockHeight * k),
                      dockRadius * k, whiteAt(0.4), Clip::desktop});

  const double ww = std::min(0.94 * d.width(), windowWidth * k);
  // A small desktop shrinks the window: at k = 1 and a height of 600, 600 - 24 - 3 = 573 is used
  // instead of 600.
  const double wh = std::min(d.height() - m - 3, windowHeight * k);
  // 32 % of the free height goes above the window, so it sits higher than the middle.
  const QRectF w(d.center().x() - ww / 2, d.top() + m + (d.height() - m - wh) * 0.32, ww, wh);
  p.window = w;
  p.windowRadius = std::max(minimumWindowRadius, windowRadius * k);
  const bool dark = appearance == Panel::Appearance::dark;
  p.shapes.push_back({Part::window, w, p.windowRadius, grey(dark ? 0.17 : 0.97), Clip::desktop});
  p.shapes.push_back(
      {Part::sidebar, QRectF(w.left(), w.top(), sidebarWidth * k, w.height()), 0, grey(dark ? 0.24 : 0.89), Clip::window});
  const double button = 12 * k;
  int index = 0;
  for (const QColor& colour : {Panel::red(), Panel::yellow(), Panel::green()}) {
    p.shapes.push_back({Part::windowButton, QRectF(w.left() + (14 + 20 * index++) * k, w.top() + 13 * k, button, button),
                        button / 2, Panel::withOpacity(colour, 0.85), Clip::window});
  }
  const QColor ink = dark ? whiteAt(0.28) : QColor::fromRgbF(0, 0, 0, 0.28f);
  std::size_t i = 0;
  // Lines start 56 below the window's top and go on to its bottom edge. A window 600 high gets 19;
  // the last, at 596, is cut by the window's clip.
  for (double y = w.top() + 56 * k; y < w.bottom(); y += linePitch * k, ++i) {
    // 228 is the sidebar's 200 plus a gap of 28, and 256 adds the same gap on the right.
    p.shapes.push_back({Part::contentLine,
                        QRectF(w.left() + 228 * k, y, (w.width() - 256 * k) * lineShares[i % lineShares.size()],
                               lineHeight * k),
                        0, ink, Clip::window});
    if (i % 3 == 0) {
      p.shapes.push_back({Part::sidebarLine, QRectF(w.left() + 18 * k, y, 130 * k, lineHeight * k), 0, ink, Clip::window});
    }
  }
  return p;
}

void MiniDesktop::paint(QPainter& painter, const Picture& picture) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  QPainterPath window;
  window.addRoundedRect(picture.window, picture.windowRadius, picture.windowRadius);
  // The caller's clip (a tile's rounded corners) bounds every shape; the shapes' own clips only
  // narrow it.
  const bool outerClip = painter.hasClipping();
  // Read before the loop changes the clip, since setClipPath and setClipRect replace it by
  // default.
  const QPainterPath outer = outerClip ? painter.clipPath() : QPainterPath();
  const auto clipTo = [&](const QRectF& rect) {
    if (outerClip) {
      // Starting from the caller's clip each time keeps the previous shape's clip from narrowing
      // this one.
      painter.setClipPath(outer);
      painter.setClipRect(rect, Qt::IntersectClip);
    } else {
      painter.setClipRect(rect);
    }
  };
  Shape::Clip clip = Shape::Clip::none;
  for (const Shape& shape : picture.shapes) {
    // `clip` mirrors what the painter has now; it starts as none, which stands for the caller's
    // own clip.
    if (shape.clip != clip) {
      clip = shape.clip;
      switch (clip) {
        case Shape::Clip::none:
          if (outerClip) {
            painter.setClipPath(outer);
          } else {
            painter.setClipping(false);
          }
          break;
        case Shape::Clip::desktop:
          clipTo(picture.desktop);
          break;
        case Shape::Clip::window:
          clipTo(picture.desktop);
          painter.setClipPath(window, Qt::IntersectClip);
          break;
      }
    }
    painter.setBrush(shape.brush);
    if (shape.radius > 0) {
      painter.drawRoundedRect(shape.rect, shape.radius, shape.radius);
    } else {
      painter.drawRect(shape.rect);
    }
  }
  painter.restore();
}

void MiniDesktop::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, picture(size_, QSizeF(size()), Panel::appearance(palette())));
}

}  // namespace tarnivox

/*
 * Turns a palette, a widget or a rectangle into the colours, fonts and shapes that paint code
 * uses. Nothing is cached: appearance() compares the palette's colours on each call, and the white
 * tokens, the slider track and the glass capsule pick their opacity from its answer. The fixed
 * colours ignore the palette, while withOpacity and blend derive new colours from given ones.
 */
#include "Shared/Style/Panel.hpp"

#include <algorithm>

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace tarnivox::Panel {

namespace {
QColor srgb(double red, double green, double blue) { return QColor::fromRgbF(float(red), float(green), float(blue)); }
}  // namespace

// Equal lightness counts as light, since only a strictly darker window gives dark.
Appearance appearance(const QPalette& palette) {
  const int window = palette.color(QPalette::Window).lightness();
  const int text = palette.color(QPalette::WindowText).lightness();
  return window < text ? Appearance::dark : Appearance::light;
}

QColor AdaptiveWhite::resolved(Appearance appearance) const {
  return QColor::fromRgbF(1, 1, 1, float(appearance == Appearance::dark ? dark : light));
}

QColor trackColour(const QWidget& widget) {
  const Appearance look = appearance(widget.palette());
  // The attribute is read from the top-level window, as the widget may be a child deep inside it;
  // the look still comes from the widget's own palette.
  const bool translucent = widget.window()->testAttribute(Qt::WA_TranslucentBackground);
  if (translucent || look == Appearance::dark) return track.resolved(look);
  return QColor::fromRgbF(0, 0, 0, float(opaqueLightTrack));
}

QColor sliderFill() { return QColor::fromRgbF(1, 1, 1, 0.96f); }
QColor sliderGlyph() { return srgb(0.35, 0.38, 0.44); }
QColor accent() { return srgb(0.04, 0.52, 1.0); }
QColor onAmber() { return srgb(0.16, 0.07, 0.0); }

QLinearGradient amber(const QRectF& rect) {
  QLinearGradient gradient(rect.left(), rect.center().y(), rect.right(), rect.center().y());
  gradient.setColorAt(0, srgb(1, 0.75, 0.38));
  gradient.setColorAt(1, srgb(1, 0.54, 0.18));
  return gradient;
}

QColor cyan() { return QColor(50, 173, 230); }
QColor blue() { return QColor(0, 122, 255); }
QColor purple() { return QColor(175, 82, 222); }
QColor red() { return QColor(255, 59, 48); }
QColor yellow() { return QColor(255, 204, 0); }
QColor green() { return QColor(52, 199, 89); }
QColor orange() { return QColor(255, 149, 0); }
QColor pink() { return QColor(255, 45, 85); }
QColor indigo() { return QColor(88, 86, 214); }
QColor teal() { return QColor(48, 176, 199); }

QColor primary(const QPalette& palette) { return palette.color(QPalette::WindowText); }
// The placeholder role is the secondary text colour of every palette.
QColor secondary(const QPalette& palette) { return palette.color(QPalette::PlaceholderText); }

QFont systemFont(double points, QFont::Weight weight) {
  // Qt sizes fonts in typographic points of the screen's logical resolution; ours are
  // device-independent pixels.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  QFont font = QGuiApplication::font();
  // Dividing by the dpi cancels the scaling Qt applies later: 13 at 96 dpi becomes 13 × 72 / 96 =
  // 9.75 typographic points. Without a screen, or with a dpi of zero, 96 is assumed.
  font.setPointSizeF(points * 72.0 / (dpi > 0 ? dpi : 96.0));
  font.setWeight(weight);
  return font;
}

QFont titleFont() { return systemFont(15, QFont::Bold); }
QFont nameFont() { return systemFont(13, QFont::DemiBold); }
QFont captionFont() { return systemFont(11.5); }

QPainterPath capsulePath(const QRectF& rect) {
  QPainterPath path;
  const double radius = std::min(rect.width(), rect.height()) / 2;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

void fillCapsule(QPainter& painter, const QRectF& rect, const QBrush& brush) {
  painter.fillPath(capsulePath(rect), brush);
}

void paintGlassCapsule(QPainter& painter, const QRectF& rect, const QPalette& palette) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  fillCapsule(painter, rect, glass.resolved(palette));
  painter.setPen(QPen(withOpacity(primary(palette), glassOutline), 1));
  painter.setBrush(Qt::NoBrush);
  // Moved in by half a pixel, the one-pixel pen stays within the rectangle instead of straddling
  // the edge of the fill.
  painter.drawPath(capsulePath(rect.adjusted(0.5, 0.5, -0.5, -0.5)));
  painter.restore();
}

void styleAsCaption(QWidget& widget) {
  widget.setFont(captionFont());
  // A role rather than a colour, so the caption follows a change of appearance by itself.
  widget.setForegroundRole(QPalette::PlaceholderText);
}

QLabel* captionLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // A label otherwise guesses the format from its content, and text that looks like markup would
  // be rendered as such.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  styleAsCaption(*label);
  return label;
}

QColor withOpacity(QColor colour, double opacity) {
  // The alpha is multiplied, not replaced: a colour at 0.5 with an opacity of 0.05 ends at 0.025.
  colour.setAlphaF(float(std::clamp(colour.alphaF() * opacity, 0.0, 1.0)));
  return colour;
}

QColor blend(const QColor& from, const QColor& to, double t) {
  // Clamping keeps each mixed channel between the two given ones, so a t of 1.5 gives `to` itself.
  t = std::clamp(t, 0.0, 1.0);
  const auto mix = [t](float a, float b) { return float(a + (b - a) * t); };
  return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                          mix(from.alphaF(), to.alphaF()));
}

}  // namespace tarnivox::Panel

#pragma once
// The look every window, panel, page and widget shares: colours, the amber gradient, fonts
// and sizes. Paint code reads these tokens, never literals of its own. Sizes are points,
// drawn as device-independent pixels.

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPalette>
#include <QRectF>

class QPainter;
class QLabel;
class QString;
class QWidget;

namespace tarnivox::Panel {

// Light or dark, read from a palette at paint time, so that a change of the desktop's
// appearance reaches every view without rebuilding it.
enum class Appearance { light, dark };
// Dark when the palette's window colour is darker than its text; anything else is light.
Appearance appearance(const QPalette& palette);

// White whose opacity depends on the appearance.
struct AdaptiveWhite {
  double light;
  double dark;
  QColor resolved(Appearance appearance) const;
  QColor resolved(const QPalette& palette) const { return resolved(appearance(palette)); }
};

inline constexpr double cornerRadius = 26;       // panel surfaces
inline constexpr AdaptiveWhite card{0.34, 0.07};  // background of cards
inline constexpr AdaptiveWhite chip{0.38, 0.10};  // background of plain chips
inline constexpr AdaptiveWhite track{0.30, 0.12};
inline constexpr AdaptiveWhite glass{0.55, 0.12};  // a small control floating over a page
inline constexpr double glassOutline = 0.08;       // its hairline edge: the primary colour at this opacity  // empty part of slider tracks on a translucent panel
// The empty part of slider tracks on an opaque window in the light look: black at this opacity.
// The white of `track` shows against the dimmed backdrop of a translucent panel, but hardly
// against a light window colour, and the white fill over it would not stand out.
inline constexpr double opaqueLightTrack = 0.12;
inline constexpr double inspectorRowHeight = 18;

// The empty part of a slider track as `widget` shows it: `track` on a translucent window or in
// the dark look, `opaqueLightTrack` on an opaque window in the light look.
QColor trackColour(const QWidget& widget);
QColor sliderFill();   // the filled part of capsule sliders
QColor sliderGlyph();  // a symbol drawn on a slider
QColor accent();
QColor onAmber();  // text and symbols drawn on the amber gradient
// Leading to trailing edge of `rect`.
QLinearGradient amber(const QRectF& rect);

// The named system colours of tracks and badges.
QColor cyan();
QColor blue();
QColor purple();
QColor red();
QColor yellow();
QColor green();
QColor orange();
QColor pink();
QColor indigo();
QColor teal();

// The normal label colour, and the secondary one of captions and readouts.
QColor primary(const QPalette& palette);
QColor secondary(const QPalette& palette);

// The system font at `points` device-independent pixels.
QFont systemFont(double points, QFont::Weight weight = QFont::Normal);
QFont titleFont();    // 15 bold
QFont nameFont();     // 13 semibold: names of displays and rows
QFont captionFont();  // 11.5 regular

// A capsule: a rounded rectangle whose ends are half circles (of the shorter side).
QPainterPath capsulePath(const QRectF& rect);
void fillCapsule(QPainter& painter, const QRectF& rect, const QBrush& brush);
// A capsule of `glass` with its hairline edge, for a control floating over a page.
void paintGlassCapsule(QPainter& painter, const QRectF& rect, const QPalette& palette);

// A small explanatory line under a control: caption font in the secondary colour.
void styleAsCaption(QWidget& widget);
// A plain-text caption label that wraps its words.
QLabel* captionLabel(const QString& text, QWidget* parent = nullptr);

// `colour` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor colour, double opacity);
// Linear blend from `from` (t = 0) to `to` (t = 1); t is clamped.
QColor blend(const QColor& from, const QColor& to, double t);

}  // namespace tarnivox::Panel

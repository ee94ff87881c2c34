#pragma once
// Helpers for view tests.
//
// Renders: `renderViews(widget, "capsule-slider-half")` draws the widget offscreen and writes
//   <build folder>/renders/capsule-slider-half@1x.png   light appearance, device pixel ratio 1
//   <build folder>/renders/capsule-slider-half@2x.png   light, ratio 2
//   <build folder>/renders/capsule-slider-half-dark@2x.png
// and answers the light 2× image, so a test can also check pixels with `pixelAt`.
//
// Animations: a `ScopedAnimationClock` makes every view animation run on a VirtualClock while
// it lives; `clock.advance(300ms)` then steps them frame by frame.

#include <QImage>
#include <QPalette>
#include <QString>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Shared/Animation/AnimationDriver.hpp"

class QLineEdit;
class QWidget;

namespace tarnivox::testing {

enum class RenderAppearance { light, dark };

// The palettes renders use, the same on every machine.
QPalette lightPalette();
QPalette darkPalette();

// Gives the widget the palette, lays it out at its current size (shown offscreen, never on a
// screen) and draws it on the palette's window colour.
QImage renderWidget(QWidget& widget, double ratio, RenderAppearance appearance = RenderAppearance::light);
// The three renders above, written to the build folder's renders/; the widget keeps the
// light palette.
QImage renderViews(QWidget& widget, const QString& name);
// The folder the renders go to.
QString rendersFolder();

// Shows the widget offscreen in the light palette and gives it its height for `width`, as a
// layout would (nested layouts settle over a few passes).
void fitToWidth(QWidget& widget, int width);

// Shows the widget offscreen at `size`, never on a screen, and answers it.
template <class W>
W* onScreen(W* widget, QSize size) {
  widget->setAttribute(Qt::WA_DontShowOnScreen);
  widget->resize(size);
  widget->show();
  return widget;
}

// Replaces a line edit's text as a user does: select all, delete, type (each step edits).
void retype(QLineEdit& field, const QString& text);

// The colour at a point given in device-independent pixels.
QColor pixelAt(const QImage& image, double x, double y);

class ScopedAnimationClock {
 public:
  explicit ScopedAnimationClock(VirtualClock& clock) { AnimationDriver::shared().setClock(&clock); }
  ~ScopedAnimationClock() { AnimationDriver::shared().setClock(nullptr); }
  ScopedAnimationClock(const ScopedAnimationClock&) = delete;
  ScopedAnimationClock& operator=(const ScopedAnimationClock&) = delete;
};

}  // namespace tarnivox::testing

/*
 * Paints one symbol in the middle of a fixed square sized from the symbol's points, and turns the
 * button's pressed or disabled state into opacity.
 */
#include "Shared/Controls/SymbolButton.hpp"

#include <cmath>

#include <QEvent>
#include <QPainter>

#include "Shared/Controls/FocusRing.hpp"
#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

SymbolButton::SymbolButton(QString symbol, const QString& name, double points, QFont::Weight weight, QWidget* parent)
    : LiteralButton(parent), symbol_(std::move(symbol)), points_(points), weight_(weight) {
  setToolTip(name);
  setAccessibleName(name);
  usePointingHandWhileEnabled(*this);
  // Tab reaches the button, but a click leaves the keyboard focus where it was.
  setFocusPolicy(Qt::TabFocus);
  FocusRing::setShape(*this, FocusRing::Shape::capsule);
  setFixedSize(sizeHint());
}

void SymbolButton::setColour(const QColor& colour) {
  colour_ = colour;
  update();
}

QSize SymbolButton::sizeHint() const {
  // Rounded up to whole pixels: 10 points give a side of 15, 11 points give 17.
  const int side = int(std::ceil(points_ * 1.5));
  return QSize(side, side);
}

void SymbolButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setOpacity(isEnabled() ? (isDown() ? 0.7 : 1.0) : 0.45);
  // Without a valid colour the palette decides, read anew at each paint.
  const QColor colour = colour_.isValid() ? colour_ : Panel::primary(palette());
  Symbols::paint(painter, symbol_.toStdString(), QRectF(rect()).center(), points_, colour, weight_);
}

}  // namespace tarnivox

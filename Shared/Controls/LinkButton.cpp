/*
 * Measures and paints a text button with an optional symbol before its label. sizeHint and
 * paintEvent add up the same widths, and the fixed size policy holds the button to the hint, so a
 * change to the spacing in one has to be made in the other or the label is cut.
 */
#include "Shared/Controls/LinkButton.hpp"

#include <cmath>

#include <QPainter>

#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

LinkButton::LinkButton(const QString& text, QString symbol, QWidget* parent)
    : LiteralButton(parent), symbol_(std::move(symbol)) {
  setText(text);
  setAccessibleName(text);
  setFont(Panel::systemFont(fontPoints));
  setFocusPolicy(Qt::TabFocus);
  usePointingHandWhileEnabled(*this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LinkButton::sizeHint() const {
  const QFontMetricsF metrics(font());
  // With a symbol the label starts at 11 + 4 = 15, without one at 0.
  const double symbolWidth = symbol_.isEmpty() ? 0 : symbolPoints + symbolSpacing;
  return QSize(int(std::ceil(symbolWidth + metrics.horizontalAdvance(text()))),
               int(std::ceil(std::max(metrics.height(), symbolPoints))));
}

void LinkButton::setTint(const QColor& tint) {
  tint_ = tint;
  update();
}

void LinkButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Disabled wins over pressed, and the opacity covers symbol and label alike.
  painter.setOpacity(isEnabled() ? (isDown() ? pressedOpacity : 1.0) : disabledOpacity);
  const QColor colour = tint_.isValid() ? tint_ : Panel::accent();
  double x = 0;
  if (!symbol_.isEmpty()) {
    Symbols::paint(painter, symbol_.toStdString(), QPointF(symbolPoints / 2, height() / 2.0), symbolPoints, colour,
                   QFont::Medium);
    x = symbolPoints + symbolSpacing;
  }
  painter.setFont(font());
  painter.setPen(colour);
  painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   text());
}

}  // namespace tarnivox

/*
 * Fits a text on one line in two stages, a smaller font first and an ellipsis last, and paints a
 * label with the result. The fit is worked out from the label's current font, text and width on
 * each call, so a resize leaves nothing stale.
 */
#include "Shared/Controls/ShrinkingLabel.hpp"

#include <algorithm>

#include <QFontMetricsF>
#include <QPainter>

namespace tarnivox {

FittedLine fitOneLine(const QFont& font, const QString& text, double width, double limit, Qt::TextElideMode mode) {
  FittedLine line{font, text};
  const double natural = QFontMetricsF(font).horizontalAdvance(text);
  if (natural > width && natural > 0) {
    const double floor = font.pointSizeF() * limit;
    // A first guess in proportion: a 12 point text 200 wide in a place of 150 starts at 9 points,
    // or at 9.6 when `limit` is 0.8.
    double size = std::max(floor, font.pointSizeF() * width / natural);
    line.font.setPointSizeF(size);
    // Glyphs do not narrow exactly in step with the size: a little smaller until the text fits.
    while (size > floor && QFontMetricsF(line.font).horizontalAdvance(text) > width) {
      size = std::max(floor, size * 0.97);
      line.font.setPointSizeF(size);
    }
  }
  line.text = QFontMetricsF(line.font).elidedText(text, mode, width);
  return line;
}

ShrinkingLabel::ShrinkingLabel(const QString& text, double limit, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(text, parent), limit_(limit), mode_(mode) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
}

FittedLine ShrinkingLabel::shown() const {
  return fitOneLine(font(), text(), contentsRect().width(), limit_, mode_);
}

// The width of 1 lets a layout squeeze the label below its text's width, without which the text
// would have no need to shrink.
QSize ShrinkingLabel::minimumSizeHint() const { return {1, QLabel::minimumSizeHint().height()}; }

void ShrinkingLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const FittedLine line = shown();
  painter.setFont(line.font);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, line.text);
}

}  // namespace tarnivox

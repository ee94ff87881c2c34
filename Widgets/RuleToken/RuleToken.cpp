/*
 * Measures and paints a chip from a handful of fixed metrics. `iconRect` places the symbol or
 * image and `labelRect` starts from its right edge, while the size hints add up the same paddings
 * and widths, so a change to one of these has to be carried into the others. `look` derives both
 * colours from the tint or the palette at each paint, so a palette change needs no stored state
 * refreshed.
 */
#include "Widgets/RuleToken/RuleToken.hpp"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

RuleToken::RuleToken(std::optional<QPixmap> icon, std::string systemImage, std::optional<QColor> tint, QString label,
                     QWidget* parent)
    : QWidget(parent),
      icon_(std::move(icon)),
      systemImage_(std::move(systemImage)),
      tint_(std::move(tint)),
      label_(std::move(label)),
      font_(Panel::systemFont(labelPoints, QFont::Medium)) {
  // The label is painted, not held by a child widget, so assistive technologies learn the text
  // from here.
  setAccessibleName(label_);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Maximum lets a layout shrink the chip below its size hint but not stretch it beyond the label.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  setFixedHeight(chipHeight);
}

void RuleToken::setLabelFont(const QFont& font) {
  // The size hint is measured with this font, so the layout must ask for it again as well as the
  // chip be repainted.
  font_ = font;
  updateGeometry();
  update();
}

RuleToken::Look RuleToken::look(const QPalette& palette) const {
  if (tint_) return {*tint_, Panel::withOpacity(*tint_, tintFillOpacity)};
  const QColor primary = Panel::primary(palette);
  return {primary, Panel::withOpacity(primary, plainFillOpacity)};
}

double RuleToken::iconWidth() const { return icon_ ? iconSide : symbolPoints * 1.2; }

// In a chip 24 high an image is 16 square with its top at 4; a symbol gets 11 × 1.2 = 13.2, with
// its top at 5.4.
QRectF RuleToken::iconRect(const QRectF& rect) const {
  const double side = icon_ ? iconSide : symbolPoints * 1.2;
  return {rect.left() + horizontalPadding, rect.center().y() - side / 2, iconWidth(), side};
}

// At the minimum width of 34 with an image the label would start at 30 and end at 25; the width is
// clamped to 0 instead of going negative.
QRectF RuleToken::labelRect(const QRectF& rect) const {
  const double left = iconRect(rect).right() + spacing;
  return {left, rect.top(), std::max(0.0, rect.right() - horizontalPadding - left), rect.height()};
}

// Rounded up, since a fraction lost would cut the label: 18 + 16 + 5 + 40.3 = 79.3 becomes 80.
QSize RuleToken::sizeHint() const {
  const double text = QFontMetricsF(font_).horizontalAdvance(label_);
  return {int(std::ceil(horizontalPadding * 2 + iconWidth() + spacing + text)), chipHeight};
}

QSize RuleToken::minimumSizeHint() const {
  return {int(std::ceil(horizontalPadding * 2 + iconWidth())), chipHeight};
}

void RuleToken::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A token that offers nothing now (its button disabled) is drawn faded, as a disabled chip.
  if (!isEnabled()) painter.setOpacity(PanelChip::disabledOpacity);
  const QRectF chip(rect());
  const auto colours = look(palette());
  Panel::fillCapsule(painter, chip, colours.fill);
  const QRectF icon = iconRect(chip);
  if (icon_) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(icon, *icon_, QRectF(icon_->rect()));
  } else {
    Symbols::paint(painter, systemImage_, icon.center(), symbolPoints, colours.foreground, QFont::Medium);
  }
  painter.setFont(font_);
  painter.setPen(colours.foreground);
  const QRectF text = labelRect(chip);
  // One line: a label wider than the chip is cut with an ellipsis, never wrapped.
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(font_).elidedText(label_, Qt::ElideRight, text.width()));
}

}  // namespace tarnivox

/*
 * Paints and drives one row of the full list as a checkable button. The constructor takes text,
 * tooltip and checked state from the choice, which the row never replaces, and paintEvent draws
 * everything but the pin, a child widget. placePin and paintEvent work from the same insets, so a
 * change to one needs the other. Entering and leaving start the hover animation, whose steps
 * repaint the row.
 */
#include "Features/SwitchMode/ResolutionRow.hpp"

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QPainter>
#include <QPainterPath>

#include "Features/SwitchMode/PinButton.hpp"
#include "Features/SwitchMode/TilePainting.hpp"
#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {
constexpr double rowCurrentFill = 0.16;
// The hover fill at its full strength; paintEvent scales it by hover_, so halfway through the fade
// it is 0.035.
constexpr double rowHoverFill = 0.07;
constexpr double pictureOpacity = 0.28;
constexpr double pictureRadius = 1.5;
}  // namespace

ResolutionRow::ResolutionRow(ResolutionChoice choice, std::int64_t widest, QWidget* parent)
    : QAbstractButton(parent), choice_(std::move(choice)), widest_(std::max<std::int64_t>(1, widest)) {
  usePointingHandWhileEnabled(*this);
  setCheckable(true);  // the current row reads as selected
  setChecked(choice_.isCurrent());
  setText(sizeText(choice_.group.width, choice_.group.height));
  setAccessibleName(text());
  setToolTip(choice_.help());
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  pin_ = new PinButton(choice_, this);
  // A click selects; the checked state follows the model alone.
  connect(this, &QAbstractButton::clicked, this, [this] {
    // QAbstractButton has already toggled the checked state when clicked arrives, so it is put
    // back here. select() comes last, and nothing touches the row after it.
    setChecked(choice_.isCurrent());
    choice_.select();
  });
  placePin();
}

// Native wins: a resolution that is both native and custom reads "родное".
QString ResolutionRow::tag() const {
  if (choice_.isNative()) return QStringLiteral("родное");
  if (choice_.custom()) return QStringLiteral("своё");
  return {};
}

// The widest resolution fills the 30 units of width. With 3840 as widest, 1920 × 1080 gives 15 ×
// 8.44. The floors keep tiny sizes visible: 320 × 240 would be 2.5 × 1.875 and becomes 5 × 3. The
// height comes from the width before its floor, and the divisor avoids dividing by a zero width.
QSizeF ResolutionRow::pictureSize(const ResolutionGroup& group, std::int64_t widest) {
  const double width = frameWidth * double(group.width) / double(std::max<std::int64_t>(1, widest));
  const double divisor = group.width < 2 ? 1.0 : double(group.width);
  return {std::max(5.0, width), std::max(3.0, width * double(group.height) / divisor)};
}

// Measures as if the row were current, with the demi-bold text and the larger pin inset, so the
// hint stays the same when the selection moves.
QSize ResolutionRow::sizeHint() const {
  const QFontMetricsF metrics(Panel::systemFont(sizePoints, QFont::DemiBold));
  const double tagWidth = QFontMetricsF(Panel::systemFont(tagPoints)).horizontalAdvance(tag());
  const double width = padding + frameWidth + spacing + metrics.horizontalAdvance(text()) + spacing + tagWidth +
                       spacing + pinInsetCurrent + PinButton::side;
  return QSize(int(std::ceil(width)), int(height));
}

// Room for the picture and its padding alone, 46 × 28; the text room in paintEvent may then shrink
// to zero.
QSize ResolutionRow::minimumSizeHint() const { return QSize(int(padding * 2 + frameWidth), int(height)); }

void ResolutionRow::enterEvent(QEnterEvent* event) {
  hover_.animateTo(1, tileHoverMotion());
  pin_->setShown(true);
  update();
  QAbstractButton::enterEvent(event);
}

void ResolutionRow::leaveEvent(QEvent* event) {
  hover_.animateTo(0, tileHoverMotion());
  pin_->setShown(false);
  update();
  QAbstractButton::leaveEvent(event);
}

void ResolutionRow::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  placePin();
}

void ResolutionRow::contextMenuEvent(QContextMenuEvent* event) {
  showResolutionMenu(choice_, *this, event->globalPos());
}

void ResolutionRow::placePin() {
  // The current row's 26 is the 8 of padding, the 10 of the checkmark and a gap of 8, so the star
  // sits left of the checkmark. Other rows have no checkmark and let the star move to the edge.
  const double inset = choice_.isCurrent() ? pinInsetCurrent : pinInset;
  pin_->setGeometry(int(width() - inset - PinButton::side), int((height - PinButton::side) / 2), int(PinButton::side),
                    int(PinButton::side));
}

void ResolutionRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool current = choice_.isCurrent();
  const QColor primary = Panel::primary(palette());
  const QRectF bounds(0, 0, width(), height);

  QPainterPath background;
  background.addRoundedRect(bounds, radius, radius);
  // The current row keeps its accent fill and shows no extra hover fill.
  if (current)
    painter.fillPath(background, Panel::withOpacity(Panel::accent(), rowCurrentFill));
  else if (hover_.value() > 0)
    painter.fillPath(background, Panel::withOpacity(primary, rowHoverFill * hover_.value()));

  // The size picture, centred in its frame.
  double x = padding;
  const QSizeF picture = pictureSize(choice_.group, widest_);
  const QRectF frame(x, (height - frameHeight) / 2, frameWidth, frameHeight);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(frame.center() - QPointF(picture.width() / 2, picture.height() / 2), picture),
                       pictureRadius, pictureRadius);
  painter.fillPath(shape, current ? Panel::accent() : Panel::withOpacity(primary, pictureOpacity));
  x += frameWidth + spacing;

  const double trailing = (current ? pinInsetCurrent : pinInset) + PinButton::side + spacing;
  const QString tagText = tag();
  const QFont tagFont = Panel::systemFont(tagPoints);
  // The tag takes its gap along, so a row without a tag gives that space to the size text.
  const double tagWidth = tagText.isEmpty() ? 0 : QFontMetricsF(tagFont).horizontalAdvance(tagText) + spacing;
  const double room = std::max(0.0, width() - x - trailing - tagWidth);
  const QFont::Weight weight = current ? QFont::DemiBold : QFont::Normal;
  painter.setPen(primary);
  drawFittedText(painter, QRectF(x, 0, room, height), Qt::AlignLeft | Qt::AlignVCenter, sizePoints, weight, text());
  // Measures with the font drawFittedText was given the same arguments for, so the tag follows the
  // text closely; min() holds the tag at the end of the room if the text is still wider.
  x += std::min(room, QFontMetricsF(fittedFont(sizePoints, weight, text(), room)).horizontalAdvance(text())) + spacing;

  if (!tagText.isEmpty()) {
    painter.setFont(tagFont);
    painter.setPen(Panel::secondary(palette()));
    painter.drawText(QRectF(x, 0, tagWidth, height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, tagText);
  }

  if (current)
    Symbols::paint(painter, "checkmark", QPointF(width() - padding - checkPoints / 2, height / 2), checkPoints,
                   Panel::accent(), QFont::Bold);
}

}  // namespace tarnivox

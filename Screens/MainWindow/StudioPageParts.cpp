/*
 * Draws the studio page's cards, schematic screens and note chips from a few stored flags, taking
 * colours and symbols from the shared style helpers. Mouse and selection changes only set a flag
 * and request a repaint, and painting decides the look from there. A screen picture fixes its size
 * and look when it is constructed. A note chip holds a pointer to its popover for as long as that
 * object exists, and uses it to tell open from closed.
 */
#include "Screens/MainWindow/StudioPageParts.hpp"

#include <algorithm>

#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#include "Shared/Controls/Popover.hpp"
#include "Shared/Controls/SelectableAccessible.hpp"
#include "Shared/Style/PageStyle.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

constexpr double borderWidth = 2;
constexpr double pictureRadius = 7;
constexpr double greyOpacity = 0.5;
constexpr int notePadding = 12;

// Null passes the object on to Qt's other factories. The name includes the namespace and has to
// follow any renaming of the class; the cast is valid only after this check.
QAccessibleInterface* cardAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String("tarnivox::StudioCardButton") || !object->isWidgetType()) return nullptr;
  // A card that can be chosen is a button, selected while chosen.
  auto* card = static_cast<StudioCardButton*>(object);
  return new SelectableAccessible(card, QAccessible::Button, [card]() -> std::optional<bool> {
    // Selection is reported only while the card shows the pointing hand. An empty result means the
    // state does not apply.
    if (card->cursor().shape() != Qt::PointingHandCursor) return std::nullopt;
    return card->isSelected();
  });
}

}  // namespace

StudioCardButton::StudioCardButton(double radius, bool filled, QWidget* parent)
    : QAbstractButton(parent), radius_(radius), filled_(filled) {
  // Runs for the first card only, so the factory is registered once.
  static const bool installed = [] {
    QAccessible::installFactory(cardAccessible);
    return true;
  }();
  (void)installed;
  // This cursor also marks the card as selectable for painting and accessibility, so replacing it
  // changes more than the pointer.
  setCursor(Qt::PointingHandCursor);
}

void StudioCardButton::setSelected(bool selected) {
  // Returns early so that an unchanged value causes neither an announcement nor a repaint.
  if (selected == selected_) return;
  selected_ = selected;
  announceSelectionChange(*this);
  update();
}

void StudioCardButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void StudioCardButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void StudioCardButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), radius_, radius_);
  // Hover alone is not enough: a disabled card, or one whose cursor was replaced, keeps its
  // resting look.
  const bool hover = hovered_ && isEnabled() && cursor().shape() == Qt::PointingHandCursor;
  if (filled_ || hover) painter.fillPath(shape, hover ? PageStyle::hover(palette()) : PageStyle::card(palette()));
  if (selected_) {
    QPainterPath inner;
    // The border is centred on its path, so moving it in by 1 keeps all 2 units inside the card,
    // with the radius reduced to match.
    const double half = borderWidth / 2;
    inner.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius_ - half, radius_ - half);
    painter.strokePath(inner, QPen(Panel::accent(), borderWidth));
  }
}

StudioScreenPicture::StudioScreenPicture(std::optional<DisplayMode> mode, double width, Look look, QWidget* parent)
    : QWidget(parent), look_(look) {
  // Used for an absent display and for a mode without a positive width and height. Other modes
  // give height over width, held between 0.25 and 1: 1920×1080 gives 0.5625, while an upright
  // 1080×1920 is capped at 1 and drawn square.
  double ratio = 37.0 / 58.0;
  if (look != Look::absent && mode && mode->width > 0 && mode->height > 0)
    ratio = std::clamp(double(mode->height) / double(mode->width), 0.25, 1.0);
  // Fractions are cut off: at width 58 and ratio 0.5625 the height of 32.625 becomes 32.
  setFixedSize(int(width), int(width * ratio));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StudioScreenPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(frame, pictureRadius, pictureRadius);
  const QColor secondary = Panel::secondary(palette());
  // The placeholder is complete in itself and returns before the gradient, which serves the other
  // looks.
  if (look_ == Look::absent) {
    painter.fillPath(shape, Panel::withOpacity(Panel::primary(palette()), 0.1));
    QPen dashed(Panel::withOpacity(secondary, 0.4), 1, Qt::CustomDashLine);
    dashed.setDashPattern({3, 3});
    painter.strokePath(shape, dashed);
    Symbols::paint(painter, "powerplug", frame.center(), 14, secondary);
    return;
  }
  // Set before the fill and the outline, so that both are dimmed.
  if (look_ == Look::grey) painter.setOpacity(greyOpacity);
  QLinearGradient fill(frame.topLeft(), frame.bottomRight());
  const QColor base = look_ == Look::grey ? QColor(140, 140, 140) : Panel::accent();
  // Runs from a lighter tone at the top left to the base colour at the bottom right.
  fill.setColorAt(0, base.lighter(125));
  fill.setColorAt(1, base);
  painter.fillPath(shape, fill);
  painter.strokePath(shape, QPen(Panel::withOpacity(Panel::primary(palette()), 0.25), 1));
}

StudioNoteChip::StudioNoteChip(const QString& title, const QString& symbol, QString text, QWidget* parent)
    : PanelChip(title, PanelChip::Kind::plain, parent), text_(std::move(text)) {
  setSymbol(symbol);
  // A click toggles, with `popover_` itself as the open state.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (popover_)
      close();
    else
      open();
  });
}

void StudioNoteChip::open() {
  if (popover_) return;
  auto* label = new QLabel(text_);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(Panel::captionFont());
  // The padding on both sides comes off the popover's width, 280 - 24 = 256, and the wrapped text
  // gets its height from that.
  label->setFixedWidth(popoverWidth - 2 * notePadding);
  setKind(PanelChip::Kind::selected);
  popover_ = openPopover(*this, label, notePadding);
  // However it closes, the chip is plain again.
  connect(popover_, &QObject::destroyed, this, [this] {
    // Cleared on destruction, so that neither a later click nor `close()` reaches a deleted
    // popover.
    popover_ = nullptr;
    setKind(PanelChip::Kind::plain);
  });
}

void StudioNoteChip::close() {
  // Without an open popover this does nothing. Otherwise the chip keeps its selected look until
  // the popover is destroyed.
  if (popover_) popover_->close();
}

void removeAllWidgets(QLayout& layout) {
  while (QLayoutItem* item = layout.takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Deletion waits for the event loop, so hiding first keeps the old widgets from showing next
      // to their replacements.
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
}

}  // namespace tarnivox

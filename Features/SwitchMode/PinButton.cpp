/*
 * Draws the star and turns a click into a pin toggle on the model held in its choice. Two separate
 * states drive it: the owner reports hover through setShown, and the pin state is read again each
 * time a choice is set. A click does not alter pinned_ itself, so the owner has to call setChoice
 * afterwards for the star to follow.
 */
#include "Features/SwitchMode/PinButton.hpp"

#include <QPainter>

#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SwitchMode/TilePainting.hpp"
#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

PinButton::PinButton(ResolutionChoice choice, QWidget* parent) : QAbstractButton(parent), choice_(std::move(choice)) {
  usePointingHandWhileEnabled(*this);
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QAbstractButton::clicked, this, [this] {
    // A choice may come without a model; a click then does nothing.
    if (choice_.model) choice_.model->togglePin(choice_.group, choice_.display.id());
  });
  reflect();
}

void PinButton::setShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  fade_.animateTo(shown ? 1 : 0, tileHoverMotion());
}

void PinButton::setChoice(ResolutionChoice choice) {
  choice_ = std::move(choice);
  reflect();
}

void PinButton::reflect() {
  pinned_ = choice_.isPinned();
  const QString text = pinned_ ? QStringLiteral("Убрать из избранного") : QStringLiteral("В избранное");
  setAccessibleName(text);
  setToolTip(text);
  update();
}

QSize PinButton::sizeHint() const { return QSize(int(side), int(side)); }

// Where no star is offered the press is not taken, and Qt passes it on to the parent widget.
bool PinButton::hitButton(const QPoint& pos) const { return isOffered() && rect().contains(pos); }

void PinButton::paintEvent(QPaintEvent*) {
  // Tests the fade rather than shown_, so the empty star keeps painting while it fades out,
  // although it no longer takes clicks.
  if (!pinned_ && fade_.value() <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = QRectF(rect()).center();
  if (pinned_)
    Symbols::paint(painter, "star.fill", centre, symbolPoints, Panel::yellow(), QFont::DemiBold);
  else
    Symbols::paint(painter, "star", centre, symbolPoints, Panel::withOpacity(Panel::primary(palette()), fade_.value()),
                   QFont::DemiBold);
}

}  // namespace tarnivox

/*
 * Lays out and paints a popup with a question and reports how it ended through one callback. The
 * buttons, the keys and a hide without an answer all lead into finish(), where finished_ lets only
 * the first answer through. The widget deletes itself after closing, so a holder needs a pointer
 * that notices its deletion.
 */
#include "Features/AdjustDDC/ConfirmPopover.hpp"
#include "Shared/Controls/PopupAccessibility.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace tarnivox {

namespace {

constexpr int kWidth = 300;
constexpr int kPadding = 16;
constexpr int kSpacing = 12;
constexpr int kArrow = 8;  // height of the arrow under the body
constexpr double kRadius = 10;

}  // namespace

ConfirmPopover::ConfirmPopover(const QString& message, const QString& action, Done done, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), done_(std::move(done)) {
  presentAsPopover(*this, message);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding + kArrow);
  column->setSpacing(kSpacing);
  message_ = new QLabel(message, this);
  // QLabel guesses the format by default, so markup in a caller's text would be rendered instead
  // of shown as typed.
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  column->addWidget(message_);
  dontAsk_ = new QCheckBox(QStringLiteral("Больше не спрашивать"), this);
  column->addWidget(dontAsk_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
  action_ = new QPushButton(action, this);
  action_->setDefault(true);
  action_->setAutoDefault(true);
  buttons->addWidget(cancel_);
  buttons->addWidget(action_);
  column->addLayout(buttons);
  connect(cancel_, &QPushButton::clicked, this, &ConfirmPopover::cancel);
  connect(action_, &QPushButton::clicked, this, &ConfirmPopover::confirm);
  adjustSize();
}

QString ConfirmPopover::message() const { return message_->text(); }

void ConfirmPopover::showAbove(QWidget* anchor) {
  adjustSize();
  const QPoint bottomCentre = anchor->mapToGlobal(QPoint(anchor->width() / 2, 0));
  QPoint topLeft(bottomCentre.x() - width() / 2, bottomCentre.y() - height());
  if (const auto* screen = anchor->screen()) {
    const QRect area = screen->availableGeometry();
    // std::clamp needs a lower bound no greater than the upper one, which the max ensures when the
    // popover is wider than the screen area. With an area from 0 to 1919 and an anchor centre at
    // 1900, the left edge moves from 1750 to 1619.
    topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - width())));
  }
  move(topLeft);
  show();
  action_->setFocus();
}

void ConfirmPopover::confirm() { finish(dontAsk_->isChecked()); }

void ConfirmPopover::cancel() { finish(std::nullopt); }

void ConfirmPopover::finish(std::optional<bool> answer) {
  if (finished_) return;
  // Set before close(), because closing hides the widget and hideEvent() would otherwise come back
  // here with a cancel.
  finished_ = true;
  // Deletion on close is deferred to the event loop, so done_ can still be read and called below.
  close();
  if (done_) done_(answer);
}

void ConfirmPopover::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  // A click outside closes the popup without an answer: that is a cancel.
  if (!finished_) finish(std::nullopt);
}

void ConfirmPopover::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    cancel();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    confirm();
    return;
  }
  QFrame::keyPressEvent(event);
}

void ConfirmPopover::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-unit inset keeps the one-wide outline inside the widget. At a height of 120 the body
  // ends at 111.5 and the arrow's tip is at 119.5.
  const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - kArrow);
  QPainterPath shape;
  shape.addRoundedRect(body, kRadius, kRadius);
  QPainterPath arrow;
  const double middle = body.center().x();
  arrow.moveTo(middle - kArrow, body.bottom());
  arrow.lineTo(middle, body.bottom() + kArrow);
  arrow.lineTo(middle + kArrow, body.bottom());
  arrow.closeSubpath();
  // Merging the two outlines removes the line that would otherwise cross the arrow's base.
  shape = shape.united(arrow);
  painter.setPen(QPen(palette().color(QPalette::Mid), 1));
  painter.setBrush(palette().color(QPalette::Window));
  painter.drawPath(shape);
}

}  // namespace tarnivox

/*
 * Copies the text its callback gives at the click and shows a checkmark until the scheduled reset
 * or hiding takes it away. The change in either direction goes through setCopied, which keeps the
 * flag, the pending reset and the repaint in step.
 */
#include "Shared/Controls/CopyButton.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

CopyButton::CopyButton(const QString& title, const QString& help, std::function<QString()> text, Clock& clock,
                       QWidget* parent)
    : LiteralButton(parent), text_(std::move(text)), clock_(clock) {
  setAccessibleName(title);
  setToolTip(help);
  setFocusPolicy(Qt::TabFocus);
  usePointingHandWhileEnabled(*this);
  connect(this, &QAbstractButton::clicked, this, &CopyButton::copy);
}

void CopyButton::copy() {
  auto* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  // An empty callback copies an empty text, as calling an empty std::function would throw.
  clipboard->setText(text_ ? text_() : QString());
  setCopied(true);
}

void CopyButton::setCopied(bool copied) {
  // The reset is tied to the change: a copy while the checkmark shows does not restart it.
  if (copied_ == copied) return;
  // The flag is set before the repaint is asked for, because symbol() picks the picture from it.
  copied_ = copied;
  reset_.reset();
  if (copied_) reset_ = clock_.schedule(shownFor, [this] { setCopied(false); });
  update();
}

void CopyButton::hideEvent(QHideEvent* event) {
  setCopied(false);
  QAbstractButton::hideEvent(event);
}

void CopyButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor ink = isDown() ? Panel::primary(palette()) : Panel::secondary(palette());
  Symbols::paint(painter, symbol(), QRectF(rect()).center(), symbolPoints, ink);
}

}  // namespace tarnivox

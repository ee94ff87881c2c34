#pragma once
// What the main-tile map and glyph share about their tiles: the tooltip of the tile under the
// pointer, and the main mark's place between its old and new tile while it moves.

#include <functional>

#include <QEvent>
#include <QHelpEvent>
#include <QRectF>
#include <QToolTip>
#include <QWidget>

namespace tarnivox::StudioTilePointer {

// Answers a tooltip event with `textAt` the pointer's position (none hides the tip); other
// events are not taken.
inline bool answerToolTip(QWidget& widget, QEvent* event, const std::function<QString(QPointF)>& textAt) {
  if (event->type() != QEvent::ToolTip) return false;
  auto* help = static_cast<QHelpEvent*>(event);
  const QString text = textAt(help->pos());
  if (text.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), text, &widget);
  return true;
}

// `from` at 0, `to` at 1.
inline QRectF blend(const QRectF& from, const QRectF& to, double t) {
  return {from.topLeft() + (to.topLeft() - from.topLeft()) * t,
          QSizeF(from.width() + (to.width() - from.width()) * t, from.height() + (to.height() - from.height()) * t)};
}

}  // namespace tarnivox::StudioTilePointer

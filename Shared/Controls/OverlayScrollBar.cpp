/*
 * Mirrors a scroll area's vertical bar in a strip laid over its right edge. Range and page step
 * flow from the inner bar to this one, while the value flows both ways. An event filter on the
 * area places the strip again at each resize.
 */
#include "Shared/Controls/OverlayScrollBar.hpp"

#include <QAbstractScrollArea>
#include <QEvent>

#include "Shared/Controls/Stacking.hpp"

namespace tarnivox {

OverlayScrollBar::OverlayScrollBar(QAbstractScrollArea& area) : QScrollBar(Qt::Vertical, &area), area_(area) {
  setStyleSheet(
      QStringLiteral("QScrollBar:vertical { width: %1px; background: transparent; margin: 0; border: none; }"
                     "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 110); border-radius: 3px;"
                     " min-height: 24px; margin: 1px 2px 1px 1px; }"
                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
          .arg(width));
  hide();
  // The area's own bar keeps the range and takes the wheel; it is never shown.
  area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = area.verticalScrollBar();
  connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int minimum, int maximum) {
    setRange(minimum, maximum);
    setPageStep(inner->pageStep());
    setVisible(maximum > minimum);
    stackOnTop({this});
  });
  // The two connections don't loop: setValue emits valueChanged only when the value differs, so
  // the echo stops there.
  connect(inner, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
  connect(this, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
  area.installEventFilter(this);
  place();
}

bool OverlayScrollBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &area_ && event->type() == QEvent::Resize) place();
  return QScrollBar::eventFilter(watched, event);
}

void OverlayScrollBar::place() {
  const QRect frame = area_.contentsRect();
  // QRect::right() is the last column inside, hence the + 1: a frame from 0 to 199 puts the 8-wide
  // bar at 192.
  setGeometry(frame.right() + 1 - width, frame.top(), width, frame.height());
}

}  // namespace tarnivox

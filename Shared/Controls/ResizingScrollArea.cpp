/*
 * Watches the content's resize and show events, remembers the last size announced, and sends a
 * resize of its own when the content is shown at another size.
 */
#include "Shared/Controls/ResizingScrollArea.hpp"

#include <QCoreApplication>
#include <QResizeEvent>

namespace tarnivox {

ResizingScrollArea::ResizingScrollArea(QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

bool ResizingScrollArea::eventFilter(QObject* watched, QEvent* event) {
  auto* content = widget();
  if (watched == content && event->type() == QEvent::Resize) {
    told_ = static_cast<QResizeEvent*>(event)->size();
  } else if (watched == content && event->type() == QEvent::Show && content->size() != told_) {
    // Sent synchronously, so the layout is redone before the show event goes on. The remembered
    // size starts invalid, so content never told a size gets one here too.
    QResizeEvent resize(content->size(), told_);
    QCoreApplication::sendEvent(content, &resize);  // comes back here: told_ follows
  }
  return QScrollArea::eventFilter(watched, event);
}

}  // namespace tarnivox

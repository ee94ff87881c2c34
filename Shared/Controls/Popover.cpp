/*
 * Builds a self-deleting popup frame around a widget, sizes it, places it below its anchor and
 * returns it already shown.
 */
#include "Shared/Controls/Popover.hpp"
#include "Shared/Controls/PopupAccessibility.hpp"

#include <QFrame>
#include <QVBoxLayout>

namespace tarnivox {

QFrame* openPopover(QWidget& anchor, QWidget* content, const QString& name, int margin) {
  auto* popover = new QFrame(&anchor, Qt::Popup);
  presentAsPopover(*popover, name);
  popover->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(popover);
  layout->setContentsMargins(margin, margin, margin, margin);
  content->setParent(popover);
  layout->addWidget(content);
  popover->adjustSize();
  // Needs the size from adjustSize. A 240 wide popover under a 100 wide anchor starts at (100 -
  // 240) / 2 = -70, left of the anchor.
  popover->move(anchor.mapToGlobal(QPoint((anchor.width() - popover->width()) / 2, anchor.height())));
  popover->show();
  return popover;
}

}  // namespace tarnivox

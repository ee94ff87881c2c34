#include "Shared/Style/AppIcon.hpp"

#include <QPainter>
#include <QPixmap>

#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox::AppIcon {

void paint(QPainter& painter, const QRectF& rect) {
  const double side = std::min(rect.width(), rect.height());
  const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Panel::accent());
  painter.drawRoundedRect(square, side * cornerShare, side * cornerShare);
  Symbols::paint(painter, "display", square.center(), side * symbolShare, Qt::white, QFont::DemiBold);
  painter.restore();
}

QIcon icon() {
  QIcon icon;
  for (const int side : {16, 32, 64, 128, 256}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, QRectF(0, 0, side, side));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace tarnivox::AppIcon

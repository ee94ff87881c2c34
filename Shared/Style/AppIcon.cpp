#include "Shared/Style/AppIcon.hpp"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <map>
#include <utility>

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

namespace {

// Draws the icon at whatever size is asked, when it is asked: nothing is painted until a window
// shows it, which keeps that work out of the application's start. Each size is drawn once: every
// new window takes the icon in all its sizes, twice on X11 (as its platform window is made, and
// again as the widget sets its icon).
class Engine : public QIconEngine {
 public:
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    AppIcon::paint(*painter, QRectF(rect));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const auto key = std::pair(size.width(), size.height());
    if (const auto drawn = drawn_.find(key); drawn != drawn_.end()) return drawn->second;
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    {
      QPainter painter(&pixmap);
      paint(&painter, QRect(QPoint(), size), mode, state);
    }
    // Only the sizes a window asks for are kept, not every size a view happens to draw.
    if (drawn_.size() < maximumKept) drawn_.emplace(key, pixmap);
    return pixmap;
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const int side : {16, 32, 64, 128, 256}) sizes.append(QSize(side, side));
    return sizes;
  }
  QIconEngine* clone() const override { return new Engine; }
  QString key() const override { return QStringLiteral("tarnivox-app-icon"); }

 private:
  static constexpr std::size_t maximumKept = 16;
  std::map<std::pair<int, int>, QPixmap> drawn_;
};

}  // namespace

QIcon icon() { return QIcon(new Engine); }

}  // namespace tarnivox::AppIcon

#include "Shared/Style/AppIcon.hpp"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <future>
#include <map>
#include <utility>
#include <vector>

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

// The sizes a window takes the icon in: a title bar's and a panel's (16, 32), a task switcher's
// (64, 128, from which a window manager scales to its own size). Every new window sends them all
// to the X server, twice, before its first frame: a 256-pixel picture would be three times the
// rest together, for a switcher larger than any shows.
constexpr std::array windowSides{16, 32, 64, 128};

// The icon at `side` pixels with straight alpha, the format X11 takes a window's icon in: Qt
// sends such a picture as it is, where it would convert any other for every window.
QImage windowPicture(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    paint(painter, QRectF(0, 0, side, side));
  }
  return image.convertToFormat(QImage::Format_ARGB32);
}

// Draws the icon at whatever size is asked. The window sizes are drawn once, on a thread of their
// own from the moment the icon is made (the application makes it as it starts, well before its
// first window), so a window's first frame does not wait for them; every new window takes the
// icon in all of them, twice on X11 (as its platform window is made, and again as the widget
// sets its icon). Another size is drawn when it is asked, and kept if there is room.
class Engine : public QIconEngine {
 public:
  Engine()
      : windowPictures_(std::async(std::launch::async, [] {
                          std::vector<QImage> pictures;
                          for (const int side : windowSides) pictures.push_back(windowPicture(side));
                          return pictures;
                        }).share()) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    AppIcon::paint(*painter, QRectF(rect));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const auto key = std::pair(size.width(), size.height());
    if (const auto drawn = drawn_.find(key); drawn != drawn_.end()) return drawn->second;
    QPixmap pixmap;
    const auto* side = std::find(windowSides.begin(), windowSides.end(), size.width());
    if (size.width() == size.height() && side != windowSides.end()) {
      pixmap = QPixmap::fromImage(windowPictures_.get()[std::size_t(side - windowSides.begin())],
                                  Qt::NoFormatConversion);
    } else {
      pixmap = QPixmap(size);
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      paint(&painter, QRect(QPoint(), size), mode, state);
    }
    // Only the sizes a window asks for are kept, not every size a view happens to draw.
    if (drawn_.size() < maximumKept) drawn_.emplace(key, pixmap);
    return pixmap;
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const int side : windowSides) sizes.append(QSize(side, side));
    return sizes;
  }
  QIconEngine* clone() const override { return new Engine; }
  QString key() const override { return QStringLiteral("tarnivox-app-icon"); }

 private:
  static constexpr std::size_t maximumKept = 16;
  std::shared_future<std::vector<QImage>> windowPictures_;
  std::map<std::pair<int, int>, QPixmap> drawn_;
};

}  // namespace

QIcon icon() { return QIcon(new Engine); }

}  // namespace tarnivox::AppIcon

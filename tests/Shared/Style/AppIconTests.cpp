#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "Shared/Style/AppIcon.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {
namespace {

QImage drawn(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  AppIcon::paint(painter, QRectF(0, 0, side, side));
  return image;
}

// The window icon is drawn when a window asks for it, at the size asked, and is the same picture
// the settings' miniature Docks draw: an accent square with transparent rounded corners.
TEST(AppIcon, TheWindowIconDrawsTheAppIconAtEverySizeAsked) {
  const QIcon made = AppIcon::icon();
  const QIcon icon = made;  // a copy shares the engine; a detached one clones it
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {64, 64}, {128, 128}}));
  for (const int side : {16, 48, 256}) {
    SCOPED_TRACE(side);
    const QImage image =
        icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(image.size(), QSize(side, side));
    EXPECT_EQ(image, drawn(side));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixelColor(side / 2, side / 12).rgb(), Panel::accent().rgb());
  }
}

// Every window takes the icon in all its sizes as it is made, twice on X11: each size is drawn
// once and handed out again after that.
TEST(AppIcon, EachSizeIsDrawnOnce) {
  const QIcon icon = AppIcon::icon();
  for (const auto& size : icon.availableSizes()) {
    SCOPED_TRACE(size.width());
    const QPixmap first = icon.pixmap(size);
    EXPECT_EQ(icon.pixmap(size).cacheKey(), first.cacheKey());
  }
  EXPECT_NE(icon.pixmap(QSize(16, 16)).cacheKey(), icon.pixmap(QSize(32, 32)).cacheKey());
}

// X11 takes a window's icon with straight alpha: the window sizes are handed out in that format,
// so Qt sends them as they are instead of converting every size for every window, and they are
// the same picture.
TEST(AppIcon, TheWindowSizesAreHandedOutWithStraightAlpha) {
  const QIcon icon = AppIcon::icon();
  for (const auto& size : icon.availableSizes()) {
    SCOPED_TRACE(size.width());
    const QImage image = icon.pixmap(size).toImage();
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), drawn(size.width()));
  }
}

}  // namespace
}  // namespace tarnivox

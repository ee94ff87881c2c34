#include "Shared/Controls/LinkButton.hpp"

#include <QTest>

#include <gtest/gtest.h>

#include "Shared/Style/Panel.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

TEST(LinkButton, DrawsItsLabelInTheAccentColourWithoutABackgroundAndRunsOnClick) {
  LinkButton button(QStringLiteral("Сбросить цвет"), QStringLiteral("arrow.counterclockwise"));
  LinkButton plain(QStringLiteral("Сбросить цвет"), QString());
  // The symbol takes its own width before the label.
  EXPECT_EQ(button.sizeHint().width() - plain.sizeHint().width(),
            int(LinkButton::symbolPoints + LinkButton::symbolSpacing));
  button.resize(button.sizeHint());
  const QImage image = testing::renderViews(button, "link-button");

  // Every pixel is the window's colour or leans towards the accent: no background of its own.
  const QColor window = testing::lightPalette().color(QPalette::Window);
  const QColor accent = Panel::accent();
  int inked = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel == window) continue;
      ++inked;
      EXPECT_LE(pixel.red(), window.red());  // the accent is blue: red only ever drops
      EXPECT_GE(pixel.blue() - pixel.red(), window.blue() - window.red()) << x << "," << y;
    }
  }
  EXPECT_GT(inked, 50);
  EXPECT_LT(accent.red(), accent.blue());

  int clicks = 0;
  QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
  QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button.accessibleName(), QStringLiteral("Сбросить цвет"));
}

}  // namespace
}  // namespace tarnivox

// One line of text in a narrow place: the font shrinks to its limit first, then the text is cut.
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "Shared/Controls/ShrinkingLabel.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {
namespace {

TEST(FitOneLine, ShrinksToItsLimitThenCuts) {
  const QFont font = Panel::systemFont(13, QFont::DemiBold);
  const QString text = QStringLiteral("Четыре экрана, 2×2");
  const double natural = QFontMetricsF(font).horizontalAdvance(text);
  struct Case {
    double width;
    bool shrunk;
    bool cut;
  };
  const Case cases[] = {
      {natural + 10, false, false},  // room to spare
      {natural * 0.9, true, false},  // shrinks, whole
      {natural * 0.5, true, true},   // at the limit, and cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const auto line = fitOneLine(font, text, c.width, 0.8);
    EXPECT_EQ(line.font.pointSizeF() < font.pointSizeF(), c.shrunk);
    EXPECT_GE(line.font.pointSizeF(), font.pointSizeF() * 0.8 - 1e-9);
    EXPECT_EQ(line.text != text, c.cut);
    if (c.cut) {
      EXPECT_TRUE(line.text.endsWith(QChar(0x2026)));
    }
    EXPECT_LE(QFontMetricsF(line.font).horizontalAdvance(line.text), c.width);
  }
  // Cut in the middle, the name keeps its start and its end.
  const auto middle = fitOneLine(font, QStringLiteral("DELL U2720Q Ultra Sharp Wide"), 60, 0.85, Qt::ElideMiddle);
  EXPECT_TRUE(middle.text.startsWith(QStringLiteral("D")));
  EXPECT_TRUE(middle.text.endsWith(QStringLiteral("e")));
  EXPECT_TRUE(middle.text.contains(QChar(0x2026)));
}

TEST(ShrinkingLabel, KeepsItsWholeTextAndTakesAnyWidth) {
  ShrinkingLabel label(QStringLiteral("Четыре экрана, 2×2"), 0.8, Qt::ElideRight);
  label.resize(40, 20);
  EXPECT_EQ(label.text(), QStringLiteral("Четыре экрана, 2×2"));
  EXPECT_EQ(label.minimumSizeHint().width(), 1);
  EXPECT_TRUE(label.shown().text.endsWith(QChar(0x2026)));
}

}  // namespace
}  // namespace tarnivox

// The rule token: its colours with and without a tint, its height and one line, and an
// application's image in place of the symbol.
#include <gtest/gtest.h>

#include <QHBoxLayout>

#include "Shared/Style/Panel.hpp"
#include "Support/ViewTesting.hpp"
#include "Widgets/RuleToken/RuleToken.hpp"

namespace tarnivox {
namespace {

TEST(RuleToken, TintedOrPlainItsColoursHeightAndIcon) {
  const QColor tint = Panel::accent();
  RuleToken tinted(std::nullopt, "display", tint, QStringLiteral("DELL U2720Q"));
  RuleToken plain(std::nullopt, "sun.max", std::nullopt, QStringLiteral("Задать яркость"));
  const QPalette palette = plain.palette();
  const QColor primary = Panel::primary(palette);

  struct Case {
    const RuleToken* token;
    QColor foreground;
    QColor fill;
  };
  for (const auto& test : {Case{&tinted, tint, Panel::withOpacity(tint, 0.14)},
                           Case{&plain, primary, Panel::withOpacity(primary, 0.08)}}) {
    SCOPED_TRACE(test.token->label().toStdString());
    const auto look = test.token->look(palette);
    EXPECT_EQ(look.foreground, test.foreground);
    EXPECT_EQ(look.fill, test.fill);
    EXPECT_EQ(test.token->sizeHint().height(), 24);
  }

  // An image replaces the symbol and is drawn 16 × 16 whatever its own size.
  QPixmap image(64, 40);
  image.fill(Qt::red);
  RuleToken withIcon(image, "display", std::nullopt, QStringLiteral("Терминал"));
  EXPECT_TRUE(withIcon.hasIcon());
  EXPECT_EQ(withIcon.iconRect(QRectF(0, 0, 120, 24)), QRectF(9, 4, 16, 16));
  withIcon.resize(withIcon.sizeHint());
  const QImage drawn = testing::renderViews(withIcon, "rule-token-icon");
  EXPECT_EQ(QColor(drawn.pixel(2 * 17, 2 * 12)), QColor(Qt::red));

  // A label longer than the room stays one line: the chip keeps its height.
  RuleToken longLabel(std::nullopt, "terminal", std::nullopt, QString(80, QLatin1Char('x')));
  longLabel.resize(120, 24);
  EXPECT_EQ(longLabel.height(), 24);
  EXPECT_LT(longLabel.labelRect(QRectF(longLabel.rect())).right(), 120);

  QWidget row;
  auto* layout = new QHBoxLayout(&row);
  layout->addWidget(new RuleToken(std::nullopt, "display", tint, QStringLiteral("DELL U2720Q")));
  layout->addWidget(new RuleToken(std::nullopt, "moon", std::nullopt, QStringLiteral("Night Shift")));
  layout->addWidget(new RuleToken(image, "display", std::nullopt, QStringLiteral("Терминал")));
  row.resize(row.sizeHint());
  testing::renderViews(row, "rule-tokens");
}

// A disabled token (its button offers nothing now) is drawn faded: the image that stands for its
// symbol shows through at the disabled chips' opacity.
TEST(RuleToken, ADisabledTokenIsDrawnFaded) {
  QPixmap image(16, 16);
  image.fill(Qt::red);
  RuleToken token(image, "app", Panel::accent(), QStringLiteral("Терминал"));
  token.resize(token.sizeHint());
  const auto iconCentre = [&] {
    const auto centre = token.iconRect(QRectF(token.rect())).center();
    return testing::pixelAt(testing::renderWidget(token, 1), centre.x(), centre.y());
  };
  EXPECT_EQ(iconCentre(), QColor(Qt::red));
  token.setEnabled(false);
  const auto faded = iconCentre();
  EXPECT_NE(faded, QColor(Qt::red));
  EXPECT_GT(faded.green(), 80);  // red mixed with the light background below it
}

}  // namespace
}  // namespace tarnivox

/*
 * Checks Panel's colours, gradient and fonts, and that Symbols draws known names and something for
 * an unknown one. The colour tests resolve the same value against a light and a dark palette and
 * compare the results with fixed numbers. The drawing test goes through inkShare, which paints off
 * screen and measures coverage, so it needs no reference pictures.
 */
#include "Shared/Style/Panel.hpp"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include "Shared/Style/Symbols.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using testing::darkPalette;
using testing::lightPalette;

TEST(Panel, AppearanceFollowsThePalette) {
  EXPECT_EQ(Panel::appearance(lightPalette()), Panel::Appearance::light);
  EXPECT_EQ(Panel::appearance(darkPalette()), Panel::Appearance::dark);
  // A palette that is neither (window and text alike) counts as light.
  QPalette flat;
  flat.setColor(QPalette::Window, Qt::gray);
  flat.setColor(QPalette::WindowText, Qt::gray);
  EXPECT_EQ(Panel::appearance(flat), Panel::Appearance::light);
}

TEST(Panel, AdaptiveWhitesChangeWithTheAppearanceAndTheRestStay) {
  struct Case {
    Panel::AdaptiveWhite white;
    double light, dark;
  };
  for (const auto& [white, light, dark] : {Case{Panel::card, 0.34, 0.07}, Case{Panel::chip, 0.38, 0.10},
                                           Case{Panel::track, 0.30, 0.12}}) {
    const QColor inLight = white.resolved(lightPalette());
    const QColor inDark = white.resolved(darkPalette());
    // rgb() leaves the alpha out, so this compares the colour channels alone; the alpha is checked
    // apart, with room for rounding (0.34 in 8 bits is 87/255, about 0.341).
    EXPECT_EQ(inLight.rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(inLight.alphaF(), light, 0.005);
    EXPECT_NEAR(inDark.alphaF(), dark, 0.005);
  }
  EXPECT_NEAR(Panel::sliderFill().alphaF(), 0.96, 0.005);
  EXPECT_EQ(Panel::accent(), QColor::fromRgbF(0.04f, 0.52f, 1.0f));
  EXPECT_EQ(Panel::onAmber(), QColor::fromRgbF(0.16f, 0.07f, 0.0f));
  EXPECT_EQ(Panel::sliderGlyph(), QColor::fromRgbF(0.35f, 0.38f, 0.44f));
}

TEST(Panel, AmberRunsFromLeadingToTrailingEdge) {
  // The rectangle starts at 10, not 0, so that a gradient ending at the width (100) instead of the
  // right edge (10 + 100 = 110) would fail.
  const QLinearGradient amber = Panel::amber(QRectF(10, 0, 100, 20));
  EXPECT_EQ(amber.start().x(), 10);
  EXPECT_EQ(amber.finalStop().x(), 110);
  // Must stop the test on failure, since the next lines index both stops.
  ASSERT_EQ(amber.stops().size(), 2);
  EXPECT_EQ(amber.stops()[0].second, QColor::fromRgbF(1, 0.75f, 0.38f));
  EXPECT_EQ(amber.stops()[1].second, QColor::fromRgbF(1, 0.54f, 0.18f));
}

TEST(Panel, FontsAreSizedInDeviceIndependentPixels) {
  QImage image(10, 10, QImage::Format_ARGB32);
  struct Case {
    QFont font;
    double points;
    QFont::Weight weight;
  };
  for (const auto& [font, points, weight] :
       {Case{Panel::titleFont(), 15, QFont::Bold}, Case{Panel::nameFont(), 13, QFont::DemiBold},
        Case{Panel::captionFont(), 11.5, QFont::Normal}}) {
    // Binding the font to the image gives it that device's resolution, and the product turns
    // points back into pixels: at 96 dpi, 11.25 points * 96 / 72 = 15. The field called points
    // therefore holds pixels.
    EXPECT_NEAR(QFont(font, &image).pointSizeF() * image.logicalDpiY() / 72.0, points, 0.05);
    EXPECT_EQ(font.weight(), weight);
  }
}

TEST(Panel, CaptionTakesTheSecondaryColourOfWhateverPaletteItHas) {
  QWidget caption;
  Panel::styleAsCaption(caption);
  // The palette is set after the styling, so a colour worked out once inside styleAsCaption would
  // fail here.
  caption.setPalette(darkPalette());
  EXPECT_EQ(caption.palette().color(caption.foregroundRole()), Panel::secondary(darkPalette()));
  caption.setPalette(lightPalette());
  EXPECT_EQ(caption.palette().color(caption.foregroundRole()), Panel::secondary(lightPalette()));
}

TEST(Symbols, EveryNameTheSharedViewsUseIsInTheTable) {
  for (const char* name : {"sun.max.fill", "chevron.up", "chevron.down", "chevron.right", "arrow.counterclockwise"}) {
    EXPECT_TRUE(Symbols::has(name)) << name;
  }
  EXPECT_FALSE(Symbols::has("no.such.symbol"));
}

// The share of a 40-point box a symbol covers.
double inkShare(std::string_view name) {
  QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, which would otherwise count as ink.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  Symbols::paint(painter, name, QPointF(20, 20), 30, Qt::black);
  painter.end();
  int ink = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ink += qAlpha(image.pixel(x, y)) > 128;
  // 1600 is 40 * 40, and a pixel counts when it is more than half opaque, so a share of 0.02 means
  // 32 pixels.
  return ink / 1600.0;
}

TEST(Symbols, GlyphsAreDrawnInTheirBoxAndAMissingNameShowsAPlaceholder) {
  EXPECT_GT(inkShare("sun.max.fill"), 0.08);  // a filled disc with rays
  EXPECT_GT(inkShare("chevron.down"), 0.02);
  EXPECT_GT(inkShare("no.such.symbol"), 0.01);
  EXPECT_LT(inkShare("no.such.symbol"), inkShare("sun.max.fill"));
}

}  // namespace
}  // namespace tarnivox

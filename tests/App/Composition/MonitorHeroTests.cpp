// The drawn monitor of the information tab: its figures, facts and the shapes of its drawing.
#include <gtest/gtest.h>

#include "Screens/MainWindow/Display/MonitorHero.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

// Passed in explicitly because the figures and labels are compared as exact text: the decimal
// comma in "59,7 см" must not depend on the process's default locale.
const QLocale russianLocale(QLocale::Russian, QLocale::Russia);
using Kind = MonitorHero::Shape::Kind;
using Ink = MonitorHero::Shape::Ink;

// The result points into the vector passed in, so it is good only until that vector is reassigned;
// a kind that was not drawn gives null.
const MonitorHero::Shape* shape(const std::vector<MonitorHero::Shape>& shapes, Kind kind) {
  for (const auto& shape : shapes)
    if (shape.kind == kind) return &shape;
  return nullptr;
}
// A kind that is absent gives shapes.size(), which compares as later than every shape present, so
// an order check means something only once both shapes are known to exist.
std::ptrdiff_t order(const std::vector<MonitorHero::Shape>& shapes, Kind kind) {
  return std::find_if(shapes.begin(), shapes.end(), [&](const auto& shape) { return shape.kind == kind; }) -
         shapes.begin();
}

MonitorHero::Input input(bool builtIn, std::optional<QSizeF> mm, std::optional<PixelSize> pixels) {
  MonitorHero::Input in;
  in.isBuiltIn = builtIn;
  in.sizeMM = mm;
  in.pixels = pixels;
  return in;
}

TEST(MonitorHeroTest, FiguresAndTheDrawingFollowTheSizeAndPixels) {
  const QSizeF canvas = MonitorHero::drawingSize;
  // The 27-inch monitor: no outline, labels in centimetres.
  const auto dell = input(false, QSizeF(597, 336), PixelSize{3840, 2160});
  // Worked through: √(597² + 336²) is about 685 mm, or 26.97 inches, shown as 27,0; √(3840² +
  // 2160²) is about 4406 pixels, and over 26.97 inches that makes 163.
  EXPECT_EQ(MonitorHero::figures(dell, russianLocale),
            (std::vector<MonitorHero::Figure>{{"Диагональ", "27,0″"}, {"пикселей на дюйм", "163"},
                                              {"Пикселей на панели", "3840×2160"}}));
  auto shapes = MonitorHero::drawing(dell, canvas, russianLocale);
  EXPECT_EQ(shape(shapes, Kind::outline), nullptr);
  EXPECT_EQ(shape(shapes, Kind::widthLabel)->text, "59,7 см");
  EXPECT_EQ(shape(shapes, Kind::heightLabel)->text, "33,6 см");
  EXPECT_NE(shape(shapes, Kind::neck), nullptr);

  // The 14-inch panel: the outline behind it in the primary colour, a base plate.
  const auto panel = input(true, QSizeF(302, 196), PixelSize{3024, 1964});
  // √(302² + 196²) is about 360 mm, or 14.17 inches; the 3606 pixels along that diagonal give 254
  // to the inch.
  EXPECT_EQ(MonitorHero::figures(panel, russianLocale)[0].value, "14,2″");
  EXPECT_EQ(MonitorHero::figures(panel, russianLocale)[1].value, "254");
  shapes = MonitorHero::drawing(panel, canvas, russianLocale);
  // An assertion that stops the test, since the next line reads through the pointer.
  ASSERT_NE(shape(shapes, Kind::outline), nullptr);
  EXPECT_EQ(shape(shapes, Kind::outline)->ink, Ink::primary);
  EXPECT_LT(order(shapes, Kind::outline), order(shapes, Kind::screen));
  EXPECT_NE(shape(shapes, Kind::plate), nullptr);
  EXPECT_EQ(shape(shapes, Kind::neck), nullptr);
  // The ratio, about 0.505, holds only if the screen and the outline are drawn to one scale.
  EXPECT_NEAR(shape(shapes, Kind::screen)->rect.width(), shape(shapes, Kind::outline)->rect.width() * 302 / 598, 1e-9);

  // A 32-inch panel: the screen fills the area's width, the outline in white over it.
  shapes = MonitorHero::drawing(input(false, QSizeF(708, 398), std::nullopt), canvas, russianLocale);
  EXPECT_NEAR(shape(shapes, Kind::screen)->rect.width(), canvas.width() - 58, 1e-9);
  EXPECT_EQ(shape(shapes, Kind::outline)->ink, Ink::white);
  EXPECT_GT(order(shapes, Kind::outline), order(shapes, Kind::screen));

  // Pixels only: the panel-pixels figure alone, no labels or diagonal.
  const auto pixelsOnly = input(false, std::nullopt, PixelSize{1920, 1200});
  // The whole list is compared: without millimetres there is neither a diagonal nor a density to
  // work out, and an extra entry would fail here.
  EXPECT_EQ(MonitorHero::figures(pixelsOnly, russianLocale),
            (std::vector<MonitorHero::Figure>{{"Пикселей на панели", "1920×1200"}}));
  shapes = MonitorHero::drawing(pixelsOnly, canvas, russianLocale);
  EXPECT_EQ(shape(shapes, Kind::widthLabel), nullptr);
  EXPECT_EQ(shape(shapes, Kind::diagonal), nullptr);
  EXPECT_EQ(shape(shapes, Kind::outline), nullptr);
  // A zero size counts as missing; nothing known, nothing drawn.
  EXPECT_TRUE(MonitorHero::drawing(input(false, QSizeF(0, 0), std::nullopt), canvas, russianLocale).empty());
}

TEST(MonitorHeroTest, AVirtualScreenHasADashedBezelNoStandAndSaysSoFirst) {
  auto virtualScreen = input(false, std::nullopt, PixelSize{1920, 1080});
  virtualScreen.isVirtual = true;
  // The info needs a value before its fields can be filled in through the arrow.
  virtualScreen.info = DisplayHardwareInfo{};
  virtualScreen.info->manufacturerID = "XYZ";
  virtualScreen.info->year = 2021;
  // Compared as a whole list, so the order counts as well as the wording.
  EXPECT_EQ(MonitorHero::facts(virtualScreen), (QStringList{"Виртуальный экран этого приложения", "XYZ", "2021 год"}));
  const auto shapes = MonitorHero::drawing(virtualScreen, MonitorHero::drawingSize, russianLocale);
  EXPECT_TRUE(shape(shapes, Kind::bezel)->dashed);
  EXPECT_EQ(shape(shapes, Kind::neck), nullptr);
  EXPECT_EQ(shape(shapes, Kind::plate), nullptr);

  // The widgets below are built without a locale argument, so the process-wide default is switched
  // for them.
  QLocale::setDefault(russianLocale);
  struct Case {
    const char* name;
    MonitorHero::Input input;
  };
  auto dell = input(false, QSizeF(597, 336), PixelSize{3840, 2160});
  dell.info = DisplayHardwareInfo{};
  dell.info->manufacturerID = "DEL";
  dell.info->productName = "DELL U2720Q";
  dell.info->year = 2019;
  for (const auto& test : {Case{"monitor-hero-dell", dell}, Case{"monitor-hero-panel", input(true, QSizeF(302, 196), PixelSize{3024, 1964})},
                           Case{"monitor-hero-virtual", virtualScreen}}) {
    MonitorHero hero(test.input);
    testing::fitToWidth(hero, 640);
    testing::renderViews(hero, test.name);
  }
  // The default outlives this test, so it is set to the C locale for whatever runs next in the
  // process.
  QLocale::setDefault(QLocale::c());
}

}  // namespace
}  // namespace tarnivox

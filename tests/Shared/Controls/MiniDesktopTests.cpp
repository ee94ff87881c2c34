#include "Shared/Controls/MiniDesktop.hpp"

#include <optional>
#include <vector>

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using Part = MiniDesktop::Shape::Part;
using testing::pixelAt;

std::vector<MiniDesktop::Shape> shapesOf(const MiniDesktop::Picture& picture, Part part) {
  std::vector<MiniDesktop::Shape> found;
  for (const auto& shape : picture.shapes) {
    if (shape.part == part) found.push_back(shape);
  }
  return found;
}

std::optional<QRectF> rectOf(const MiniDesktop::Picture& picture, Part part) {
  const auto found = shapesOf(picture, part);
  if (found.size() != 1) return std::nullopt;
  return found[0].rect;
}

void expectRect(const std::optional<QRectF>& actual, const QRectF& expected) {
  ASSERT_TRUE(actual);
  EXPECT_NEAR(actual->x(), expected.x(), 1e-9);
  EXPECT_NEAR(actual->y(), expected.y(), 1e-9);
  EXPECT_NEAR(actual->width(), expected.width(), 1e-9);
  EXPECT_NEAR(actual->height(), expected.height(), 1e-9);
}

TEST(MiniDesktop, ScalesMenuBarDockAndWindowByOneFactor) {
  struct Case {
    const char* name;
    QSizeF size, canvas;
    double k;
    QRectF desktop, menuBar, dock, window;
    double windowRadius;
  };
  const Case cases[] = {
      {"1440 × 900 in 288 × 180", {1440, 900}, {288, 180}, 0.2, {0, 0, 288, 180}, {0, 0, 288, 4.8},
       {100, 167.6, 88, 10.8}, {54, 22.464, 180, 120}, 2},
      // Tiny: the menu bar keeps 2 points and the window's corners 1.5.
      {"16384 × 16384 in 96 × 54", {16384, 16384}, {96, 54}, 54.0 / 16384, {21, 0, 54, 54}, {21, 0, 54, 2},
       {48 - 220 * 54.0 / 16384, 54 - 62 * 54.0 / 16384, 440 * 54.0 / 16384, 54 * 54.0 / 16384},
       {48 - 450 * 54.0 / 16384, 2 + (54 - 2 - 600 * 54.0 / 16384) * 0.32, 900 * 54.0 / 16384, 600 * 54.0 / 16384},
       1.5},
      // Wider than the canvas: black bars above and below; the window is cut to the desktop's height.
      {"1000 × 500 in 200 × 200", {1000, 500}, {200, 200}, 0.2, {0, 50, 200, 100}, {0, 50, 200, 4.8},
       {56, 137.6, 88, 10.8}, {10, 55.76, 180, 92.2}, 2},
      // Taller than the canvas: black bars left and right.
      {"1000 × 1000 in 200 × 100", {1000, 1000}, {200, 100}, 0.1, {50, 0, 100, 100}, {50, 0, 100, 2.4},
       {78, 93.8, 44, 5.4}, {55, 14.432, 90, 60}, 1.5},
      // A small desktop: the window takes 94 % of its width.
      {"800 × 600 in 160 × 120", {800, 600}, {160, 120}, 0.2, {0, 0, 160, 120}, {0, 0, 160, 4.8},
       {36, 107.6, 88, 10.8}, {4.8, 5.76, 150.4, 112.2}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto picture = MiniDesktop::picture(c.size, c.canvas, Panel::Appearance::light);
    EXPECT_NEAR(picture.scale, c.k, 1e-12);
    expectRect(picture.desktop, c.desktop);
    expectRect(rectOf(picture, Part::canvas), QRectF(QPointF(0, 0), c.canvas));
    expectRect(rectOf(picture, Part::wallpaper), c.desktop);
    expectRect(rectOf(picture, Part::menuBar), c.menuBar);
    expectRect(rectOf(picture, Part::dock), c.dock);
    expectRect(rectOf(picture, Part::window), c.window);
    EXPECT_DOUBLE_EQ(picture.windowRadius, c.windowRadius);
  }
}

TEST(MiniDesktop, WindowButtonsSidebarAndTextLines) {
  const auto picture = MiniDesktop::picture({1440, 900}, {288, 180}, Panel::Appearance::light);
  const QRectF window(54, 22.464, 180, 120);
  expectRect(rectOf(picture, Part::sidebar), QRectF(54, 22.464, 40, 120));
  const auto buttons = shapesOf(picture, Part::windowButton);
  ASSERT_EQ(buttons.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    expectRect(buttons[i].rect, QRectF(54 + (14 + 20 * double(i)) * 0.2, 22.464 + 2.6, 2.4, 2.4));
    EXPECT_DOUBLE_EQ(buttons[i].radius, 1.2);  // circles
  }
  // Lines 6 points apart from 11.2 below the window's top while they start inside it.
  const auto lines = shapesOf(picture, Part::contentLine);
  ASSERT_EQ(lines.size(), 19u);
  const double shares[] = {0.82, 0.92, 0.70, 0.88, 0.60};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    expectRect(lines[i].rect, QRectF(54 + 45.6, 22.464 + 11.2 + 6 * double(i), (180 - 51.2) * shares[i % 5], 2));
  }
  EXPECT_LT(lines.back().rect.top(), window.bottom());
  const auto sidebarLines = shapesOf(picture, Part::sidebarLine);
  ASSERT_EQ(sidebarLines.size(), 7u);  // lines 0, 3, 6, … 18
  expectRect(sidebarLines[1].rect, QRectF(54 + 3.6, 22.464 + 11.2 + 18, 26, 2));
  // Everything after the wallpaper is cut to the desktop, the window's content to the window.
  for (const auto& shape : picture.shapes) {
    if (shape.part == Part::sidebar || shape.part == Part::windowButton || shape.part == Part::contentLine ||
        shape.part == Part::sidebarLine) {
      EXPECT_EQ(shape.clip, MiniDesktop::Shape::Clip::window);
    }
  }
}

// Nothing but the black canvas: no desktop to show, or no canvas to show it on (k = 0, and the
// text lines would never end).
TEST(MiniDesktop, PaintsOnlyBlackWithoutADesktopOrACanvas) {
  struct Case {
    QSizeF size, canvas;
  };
  for (const auto& [size, canvas] : {Case{{0, 900}, {288, 180}}, Case{{1440, -1}, {288, 180}}, Case{{0, 0}, {96, 54}},
                                     Case{{1440, 900}, {0, 54}}, Case{{1440, 900}, {96, 0}}, Case{{1440, 900}, {0, 0}}}) {
    SCOPED_TRACE(::testing::Message() << size.width() << "×" << size.height() << " in " << canvas.width() << "×"
                                      << canvas.height());
    const auto picture = MiniDesktop::picture(size, canvas, Panel::Appearance::dark);
    ASSERT_EQ(picture.shapes.size(), 1u);
    EXPECT_EQ(picture.shapes[0].part, Part::canvas);
    EXPECT_EQ(picture.shapes[0].brush.color(), QColor(Qt::black));
    EXPECT_TRUE(shapesOf(picture, Part::contentLine).empty());
  }
}

TEST(MiniDesktop, DarkAppearanceChangesOnlyTheWindow) {
  const auto light = MiniDesktop::picture({1440, 900}, {288, 180}, Panel::Appearance::light);
  const auto dark = MiniDesktop::picture({1440, 900}, {288, 180}, Panel::Appearance::dark);
  ASSERT_EQ(light.shapes.size(), dark.shapes.size());
  const auto grey = [](double white) { return QColor::fromRgbF(float(white), float(white), float(white)); };
  for (std::size_t i = 0; i < light.shapes.size(); ++i) {
    const auto& l = light.shapes[i];
    const auto& d = dark.shapes[i];
    EXPECT_EQ(l.rect, d.rect);
    switch (l.part) {
      case Part::window:
        EXPECT_EQ(l.brush.color(), grey(0.97));
        EXPECT_EQ(d.brush.color(), grey(0.17));
        break;
      case Part::sidebar:
        EXPECT_EQ(l.brush.color(), grey(0.89));
        EXPECT_EQ(d.brush.color(), grey(0.24));
        break;
      case Part::contentLine:
      case Part::sidebarLine:
        EXPECT_EQ(l.brush.color(), QColor::fromRgbF(0, 0, 0, 0.28f));
        EXPECT_EQ(d.brush.color(), QColor::fromRgbF(1, 1, 1, 0.28f));
        break;
      default:
        EXPECT_EQ(l.brush, d.brush) << int(l.part);
    }
  }
}

TEST(MiniDesktop, RendersLetterboxedInBothLooks) {
  MiniDesktop mini({1440, 900});
  mini.resize(240, 180);  // bars of 15 points above and below
  const QImage light = testing::renderViews(mini, "mini-desktop");
  const QImage dark = testing::renderWidget(mini, 2, testing::RenderAppearance::dark);
  for (const QImage* image : {&light, &dark}) {
    EXPECT_EQ(pixelAt(*image, 120, 5), QColor(Qt::black));
    EXPECT_EQ(pixelAt(*image, 120, 175), QColor(Qt::black));
    // The wallpaper's blue top-left and warm bottom-right, beside the window and the Dock.
    EXPECT_GT(pixelAt(*image, 4, 30).blue(), pixelAt(*image, 4, 30).red() + 40);
    EXPECT_GT(pixelAt(*image, 236, 160).red(), pixelAt(*image, 236, 160).blue() + 40);
  }
  const auto picture = MiniDesktop::picture({1440, 900}, {240, 180}, Panel::Appearance::light);
  const QRectF sidebar = *rectOf(picture, Part::sidebar);
  const QRectF window = *rectOf(picture, Part::window);
  // A spot of the window between the text lines and its bottom edge, and one of the sidebar.
  const QPointF body(window.right() - 4, window.bottom() - 2);
  const QPointF side(sidebar.center().x(), window.bottom() - 2);
  EXPECT_EQ(pixelAt(light, body.x(), body.y()).red(), 247);
  EXPECT_EQ(pixelAt(dark, body.x(), body.y()).red(), 43);
  EXPECT_EQ(pixelAt(light, side.x(), side.y()).red(), 227);
  EXPECT_EQ(pixelAt(dark, side.x(), side.y()).red(), 61);
}

// A host that clips the picture (a tile's rounded corners) keeps its clip: no shape, the menu bar
// included, is drawn outside it.
TEST(MiniDesktop, PaintsOnlyInsideTheClipItIsGiven) {
  QImage image(100, 60, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, 100, 60), 20, 20);
    painter.setClipPath(rounded);
    MiniDesktop::paint(painter, MiniDesktop::picture(QSizeF(1440, 900), QSizeF(100, 60), Panel::Appearance::light));
  }
  // The desktop (96 × 60, between two bars 2 wide) reaches into the corners, which lie outside the
  // rounded clip; the middle of the top edge (the menu bar) lies inside.
  for (const QPoint corner : {QPoint(0, 0), QPoint(3, 0), QPoint(96, 0), QPoint(3, 59), QPoint(96, 59)})
    EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
  EXPECT_GT(qAlpha(image.pixel(50, 0)), 0);
}

TEST(MiniDesktop, IsDecorativeForAssistiveTechnologies) {
  MiniDesktop mini({1440, 900});
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&mini);
  ASSERT_NE(accessible, nullptr);
  EXPECT_TRUE(accessible->state().invisible);
}

}  // namespace
}  // namespace tarnivox

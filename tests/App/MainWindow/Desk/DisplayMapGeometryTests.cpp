// The display map's geometry, its tiles' labels and notch, and the dot grid.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "DeskTestSupport.hpp"
#include "Shared/Style/DotGrid.hpp"
#include "Widgets/DisplayMap/DisplayMapGeometry.hpp"
#include "Widgets/DisplayMap/DisplayTile.hpp"

namespace tarnivox {
namespace {

using testing::placed;

class MapGeometryTest : public ::testing::Test {
 protected:
  void make(std::vector<DisplayPlacement> list) {
    service.placementList = std::move(list);
    model = std::make_unique<ArrangementModel>(service, defaults, clock);
    model->setPhysicalScale(false);
    model->reload();
  }
  DisplayMapGeometry geometry(DisplayMapStyle style = DisplayMapStyle::window, MapInsets insets = {},
                              Size map = {800, 500}) const {
    return DisplayMapGeometry::of(*model, style, insets, map);
  }

  testing::FakeArrangementService service;
  MemorySettingsStore defaults;
  VirtualClock clock;
  ScopedLogCapture log;
  std::unique_ptr<ArrangementModel> model;
};

// A master (2) with two mirrors (3, 4) and a display beside it (1).
std::vector<DisplayPlacement> mirroredSet() {
  return {placed(1, "Panel", Rect(0, 0, 1000, 600), true), placed(3, "M1", Rect(1000, 0, 1000, 600), false, 2),
          placed(2, "Master", Rect(1000, 0, 1000, 600)), placed(4, "M2", Rect(1000, 0, 1000, 600), false, 2)};
}

TEST_F(MapGeometryTest, AMasterWithTwoMirrorsShrinksTheFittingAreaAndStacksItsMirrorsBehindIt) {
  make(mirroredSet());
  model->setSelection(std::nullopt);
  const auto g = geometry();
  EXPECT_EQ(g.fitting, (Size{800 - 28 - 32, 500 - 28 - 48}));
  const Rect master = g.rects.at(2);
  const struct {
    DisplayID mirror;
    double dx, dy;
  } stack[] = {{3, 16, 24}, {4, 32, 48}};
  for (const auto& c : stack) {
    SCOPED_TRACE(c.mirror);
    EXPECT_DOUBLE_EQ(g.rects.at(c.mirror).minX() - master.minX(), c.dx);
    EXPECT_DOUBLE_EQ(g.rects.at(c.mirror).minY() - master.minY(), c.dy);
  }
  ASSERT_EQ(g.badges.size(), 1u);
  EXPECT_EQ(g.badges[0].master, 2u);
  EXPECT_EQ(g.badges[0].centre, (Point{master.maxX() - 18, master.maxY()}));
  // Mirrors first, in the model's order, then the others.
  std::vector<DisplayID> order;
  for (const auto& tile : g.tiles) order.push_back(tile.placement.id);
  EXPECT_EQ(order, (std::vector<DisplayID>{3, 4, 1, 2}));
}

TEST_F(MapGeometryTest, TheSelectedTileIsDrawnAboveTheOthersAndTheDraggedOneAboveAll) {
  make(mirroredSet());
  model->setSelection(1);
  auto g = geometry();
  EXPECT_EQ(g.tiles.back().placement.id, 1u);
  EXPECT_TRUE(g.tiles.back().selected);
  model->dragChanged(2, Size{0, 40}, 1);
  g = geometry();
  EXPECT_TRUE(g.badges.empty());
  ASSERT_TRUE(g.overlay);
  // The master and its mirrors move together, on top.
  std::vector<DisplayID> dragged;
  for (const auto& tile : g.tiles)
    if (tile.dragged) dragged.push_back(tile.placement.id);
  EXPECT_EQ(dragged, (std::vector<DisplayID>{3, 4, 2}));
  EXPECT_TRUE(g.tiles.back().dragged);
}

TEST_F(MapGeometryTest, AMirrorDraggedOutOfItsStackStartsFromItsMastersPlace) {
  make(mirroredSet());
  const auto before = geometry();
  model->dragChanged(4, Size{0, 400}, before.tiles.front().scale);
  ASSERT_TRUE(model->drag());
  ASSERT_TRUE(model->drag()->splits);
  const auto g = geometry();
  const auto tile = std::find_if(g.tiles.begin(), g.tiles.end(), [](const auto& t) { return t.placement.id == 4; });
  ASSERT_NE(tile, g.tiles.end());
  const double scale = tile->scale;
  const Rect master = g.rects.at(2);
  EXPECT_NEAR(tile->rect.minX(), master.minX() + scale * (model->drag()->origin.x - 1000), 1e-9);
  EXPECT_NEAR(tile->rect.minY(), master.minY() + scale * (model->drag()->origin.y - 0), 1e-9);
  ASSERT_TRUE(g.overlay);
  EXPECT_TRUE(g.overlay->isMirror);
  EXPECT_EQ(g.overlay->base, master);
  EXPECT_EQ(g.overlay->ghost, g.rects.at(4));
}

TEST_F(MapGeometryTest, TheSplitLabelStaysWithinItsBoundsAndAtTheLeftOneOnANarrowMap) {
  const MapInsets insets{64, 28, 76, 240};
  const struct {
    Point centre;
    Size map;
    Point expected;
  } cases[] = {
      {{400, 300}, {1000, 600}, {400, 300}},
      {{0, 0}, {1000, 600}, {158, 64}},
      {{2000, 2000}, {1000, 600}, {630, 524}},
      {{900, 300}, {500, 600}, {158, 300}},  // narrower than 260 plus the insets
      {{10, 300}, {500, 600}, {158, 300}},
  };
  for (const auto& c : cases) {
    const auto at = DisplayMapGeometry::clampLabel(c.centre, insets, c.map);
    EXPECT_EQ(at, c.expected) << c.centre.x << "," << c.centre.y << " on " << c.map.width;
    EXPECT_GE(at.x, insets.leading + 130);
  }
}

TEST_F(MapGeometryTest, ALinkDropsOnTheFirstDisplayInModelOrderThatMirrorsNothing) {
  // 1 and 2 overlap on the canvas; 3 mirrors 2.
  make({placed(2, "B", Rect(0, 0, 1000, 600), true), placed(1, "A", Rect(500, 0, 1000, 600)),
        placed(3, "C", Rect(0, 0, 1000, 600), false, 2), placed(4, "D", Rect(3000, 2000, 400, 300))});
  const auto g = geometry();
  const auto inside = [&](DisplayID a, DisplayID b) {
    const Rect r = g.rects.at(a).intersection(g.rects.at(b));
    return Point{r.midX(), r.midY()};
  };
  const struct {
    const char* what;
    DisplayID source;
    Point at;
    std::optional<DisplayID> expected;
  } cases[] = {
      {"the overlap picks the first in order", 4, inside(1, 2), 2},
      {"never the source itself", 2, inside(1, 2), 1},
      {"nothing on empty map", 1, {1, 1}, std::nullopt},
      {"nothing on the source alone", 4, g.rects.at(4).center(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(g.dropTarget(model->placements(), c.source, c.at), c.expected) << c.what;
  // The corner of the mirror's card that sticks out of its master's stack is no target.
  const Rect card = g.rects.at(3);
  EXPECT_EQ(g.dropTarget(model->placements(), 4, {card.maxX() - 2, card.maxY() - 2}), std::nullopt);
  make({});
  EXPECT_EQ(geometry().dropTarget(model->placements(), 1, {400, 250}), std::nullopt);
  EXPECT_TRUE(geometry().tiles.empty());
}

TEST(DotGridTest, OneDotEveryStepFromHalfAStepInAndNoneOnAnAreaSmallerThanHalfAStep) {
  const struct {
    QSizeF size;
    double step;
    int dots;
  } cases[] = {{{1400, 900}, 22, 2624}, {{10, 900}, 22, 0}, {{900, 10}, 22, 0}, {{11.5, 11.5}, 22, 1}, {{28, 28}, 14, 4}};
  for (const auto& c : cases) {
    DotGrid grid(c.step);
    const auto& path = grid.path(c.size);
    // Each dot is one closed ellipse: count the subpaths' starts.
    int starts = 0;
    for (int i = 0; i < path.elementCount(); ++i) starts += path.elementAt(i).isMoveTo() ? 1 : 0;
    EXPECT_EQ(starts, c.dots) << c.size.width() << "×" << c.size.height();
    EXPECT_EQ(&grid.path(c.size), &path);  // the same cached path
  }
}

// The largest difference of one colour channel between two pictures of one size.
int worstDifference(const QImage& first, const QImage& second) {
  int worst = 0;
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x) {
      const QRgb a = first.pixel(x, y);
      const QRgb b = second.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                        std::abs(qBlue(a) - qBlue(b))});
    }
  return worst;
}

// A plain background with the dots, laid from tiles or filled as one path.
class DotsView : public QWidget {
 public:
  DotsView(bool tiled, QColor colour) : tiled_(tiled), colour_(colour) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(236, 238, 242));
    if (tiled_)
      grid_.paint(painter, size(), colour_);
    else
      painter.fillPath(grid_.path(size()), colour_);
  }

 private:
  bool tiled_;
  QColor colour_;
  DotGrid grid_{22};
};

// The grid laid from one step's tile puts every dot on the same pixels as filling the whole
// path does, at whole and fractional ratios and under whole and half-point offsets, and draws
// its dot once however often it is painted. A faint dot's edge pixels may differ by two levels in
// 255: the tile keeps its colour premultiplied before it is laid over the background.
TEST(DotGridTest, TilesLookLikeThePathAndTheDotIsDrawnOncePerColourAndRatio) {
  const QColor background(236, 238, 242);
  const QColor dot = QColor::fromRgbF(0.1f, 0.12f, 0.2f, 0.18f);
  // `scale` stands for a widget drawn into a picture of another ratio than its own.
  const auto render = [&](double ratio, double scale, QPointF offset, QSizeF area, bool tiled) {
    QImage image(int(std::ceil(180 * ratio * scale)), int(std::ceil(120 * ratio * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.translate(offset);
    DotGrid grid(22);
    if (tiled)
      grid.paint(painter, area, dot);
    else
      painter.fillPath(grid.path(area), dot);
    return image;
  };
  const struct {
    double ratio;
    double scale;
    QPointF offset;
    QSizeF area;
  } cases[] = {{1, 1, {0, 0}, {180, 120}},    {1, 1, {3, 5}, {150, 100}},      {2, 1, {0, 0}, {179.5, 120}},
               {2, 1, {0.5, 1}, {90, 60}},    {1.25, 1, {0, 0}, {180, 120}},   {1, 1, {0.5, 0}, {180, 120}},
               {1, 2, {0, 0}, {180, 120}},    {1, 2, {0.5, 0.5}, {100, 100}}};
  // A widget drawn into a picture of twice its own ratio, as a render for review is made.
  for (const double ratio : {1.0, 2.0}) {
    QImage shots[2];
    for (const bool tiled : {true, false}) {
      DotsView view(tiled, dot);
      view.resize(180, 120);
      QImage& image = shots[tiled ? 0 : 1];
      image = QImage(QSize(180, 120) * ratio, QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(ratio);
      view.render(&image);
    }
    EXPECT_LE(worstDifference(shots[0], shots[1]), 2) << "a widget at " << ratio;
  }
  for (const auto& c : cases) {
    const QImage tiled = render(c.ratio, c.scale, c.offset, c.area, true);
    const QImage path = render(c.ratio, c.scale, c.offset, c.area, false);
    EXPECT_LE(worstDifference(tiled, path), 2) << c.ratio << "×" << c.scale << " at " << c.offset.x() << "," << c.offset.y();
    EXPECT_NE(tiled, QImage(tiled.size(), tiled.format())) << "something was drawn";
  }
  // Whole pixels a step: one tile, kept across paints of any size; a fractional step has none.
  DotGrid grid(22);
  const qint64 first = grid.tile(dot, 1).cacheKey();
  QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
  for (const QSizeF area : {QSizeF(100, 100), QSizeF(60, 80)}) {
    QPainter painter(&image);
    grid.paint(painter, area, dot);
  }
  EXPECT_EQ(grid.tile(dot, 1).cacheKey(), first);
  EXPECT_NE(grid.tile(dot, 2).cacheKey(), first);
  EXPECT_TRUE(grid.tile(dot, 1.25).isNull());
  const qint64 red = grid.tile(Qt::red, 2).cacheKey();
  EXPECT_NE(grid.tile(dot, 2).cacheKey(), red);
}

TEST(DisplayTileTest, LabelsByStyleAndTheNotchNeverUnderTwoPoints) {
  DisplayPlacement dell = placed(2, "DELL U2720Q", Rect(1512, 0, 1920.7, 1080.2));
  DisplayPlacement virtualScreen = dell;
  virtualScreen.isVirtual = true;
  const struct {
    const DisplayPlacement* placement;
    DisplayMapStyle style;
    QString label;
  } cases[] = {{&dell, DisplayMapStyle::window, QStringLiteral("DELL U2720Q · 1920×1080")},
               {&dell, DisplayMapStyle::mini, QStringLiteral("DELL U2720Q")},
               {&virtualScreen, DisplayMapStyle::window, QStringLiteral("DELL U2720Q · виртуальный")}};
  for (const auto& c : cases) EXPECT_EQ(DisplayTile::label(*c.placement, c.style), c.label);

  DisplayPlacement panel = placed(1, "Panel", Rect(0, 0, 1512, 982), true);
  EXPECT_TRUE(DisplayTile::notchRect(panel, {150, 100}).isEmpty());
  panel.notch = Rect(0.4, 0, 0.2, 0.001);
  EXPECT_EQ(DisplayTile::notchRect(panel, {150, 100}), QRectF(60, 0, 30, 2));
  panel.notch = Rect(0.4, 0, 0.2, 0.05);
  EXPECT_EQ(DisplayTile::notchRect(panel, {150, 100}), QRectF(60, 0, 30, 5));
}

}  // namespace
}  // namespace tarnivox

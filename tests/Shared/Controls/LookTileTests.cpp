/*
 * Checks a tile that paints a small landscape through a colour transform given by its caller. One
 * test reads rendered pixels and counts the transform's calls; another paints the scene into a
 * recording device, where components above 1 survive. The remaining two cover the tile's geometry
 * in a grid of four columns and the hover border, which is followed through its animation by
 * stepping a virtual clock.
 */
#include <QGridLayout>
#include <QPaintEngine>
#include <QTest>

#include <gtest/gtest.h>

#include "Shared/Controls/LookTile.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// A paint device that keeps the brush of every fill, so that colours can be read as the
// painter got them (before any pixel format limits them).
class FillRecorder : public QPaintDevice {
 public:
  // One entry for each recorded draw call, in painting order, so a test can pick a shape by its
  // index; later entries lie on top.
  std::vector<QBrush> fills;

  // QPainter asks for this engine when it begins on the device, and from then on sends its drawing
  // there.
  QPaintEngine* paintEngine() const override { return &engine_; }

 protected:
  // QPainter reads the device's size and resolution from here. The size is that of the 160 × 100
  // scene the test paints.
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return 160;
      case PdmHeight: return 100;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 72;
      case PdmDevicePixelRatio: return 1;
      // Qt expects this metric as the ratio times a fixed-point factor, so the bare factor means a
      // ratio of 1.
      case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
      default: return 1;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    // Claims every feature, so that QPainter passes gradient brushes on as they are instead of
    // emulating them.
    explicit Engine(FillRecorder& owner) : QPaintEngine(AllFeatures), owner_(owner) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // QPainter reports only what changed since the last call, so the brush is kept for the shapes
    // that follow.
    void updateState(const QPaintEngineState& state) override {
      if (state.state() & DirtyBrush) brush_ = state.brush();
    }
    // Which of these four calls arrives depends on how a shape is painted, so each records the
    // brush. One call is one entry, however many rectangles it carries.
    void drawRects(const QRectF*, int) override { owner_.fills.push_back(brush_); }
    void drawPath(const QPainterPath&) override { owner_.fills.push_back(brush_); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { owner_.fills.push_back(brush_); }
    void drawEllipse(const QRectF&) override { owner_.fills.push_back(brush_); }
    // Pure virtual in QPaintEngine, so it needs a body, but a pixmap has no brush to record.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return User; }

   private:
    FillRecorder& owner_;
    QBrush brush_;
  };
  // Mutable because paintEngine() is const yet returns a pointer to a non-const engine. The engine
  // keeps a reference to this object.
  mutable Engine engine_{*this};
};

TEST(LookTile, PaintsTheSceneThroughTheTransformAndRunsItsAction) {
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  int transformed = 0;
  int chosen = 0;
  // A transform that swaps red and blue and lifts green past 1 (extended range, not clamped).
  LookTile tile(QStringLiteral("Сумерки"), false,
                [&](LookTile::Color c) {
                  // The sky's top colour (0.13, 0.27, 0.60) comes out as (0.60, 0.54, 0.13), which
                  // the check of red over blue below relies on.
                  ++transformed;
                  return LookTile::Color{c[2], c[1] * 2, c[0]};
                },
                [&] { ++chosen; });
  tile.resize(160, tile.heightForWidth(160));
  const QImage image = testing::renderViews(tile, "look-tile");
  // renderViews has already painted the tile, so the count starts again to cover exactly one
  // render().
  transformed = 0;
  QImage once(tile.size(), QImage::Format_ARGB32_Premultiplied);
  tile.render(&once);
  // Three stops of the sky's gradient, the sun and three hills: 3 + 1 + 3.
  EXPECT_EQ(transformed, 7);  // seven colours per redraw
  const QRectF preview = tile.previewRect();
  EXPECT_DOUBLE_EQ(preview.width(), 160);
  EXPECT_DOUBLE_EQ(preview.height(), 100);
  // The top of the sky is (0.13, 0.27, 0.60) swapped: more red than blue.
  const QColor sky = testing::pixelAt(image, 80, 3);
  EXPECT_GT(sky.red(), sky.blue());
  QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(80, 50));
  EXPECT_EQ(chosen, 1);
  EXPECT_FALSE(tile.isSelected());  // selection is the caller's
  tile.setSelected(true);
  testing::renderViews(tile, "look-tile-selected");
  EXPECT_EQ(tile.accessibleName(), "Сумерки");
}

TEST(LookTile, ColoursOutsideTheUnitRangeReachThePainterUnclamped) {
  // Doubles every component: the sky's last colour (1.00, 0.70, 0.42) becomes (2.0, 1.4, 0.84).
  LookTile tile(QStringLiteral("Ярко"), false, [](LookTile::Color c) { return LookTile::Color{c[0] * 2, c[1] * 2, c[2] * 2}; },
                {});
  FillRecorder recorder;
  // Declared after the recorder and so destroyed before it; a paint device has to outlive its
  // painter.
  QPainter painter(&recorder);
  tile.paintScene(painter, QRectF(0, 0, 160, 100));
  painter.end();
  // Fatal on a mismatch, because the indexes below would otherwise pick the wrong shape or run
  // past the end.
  ASSERT_EQ(recorder.fills.size(), 5u);  // sky, sun, three hills
  const auto* sky = recorder.fills[0].gradient();
  ASSERT_NE(sky, nullptr);
  ASSERT_EQ(sky->stops().size(), 3);
  // Gradient stops are kept in order of position, so the third of three is the sky's last colour.
  const QColor horizon = sky->stops()[2].second;
  // Extended-range colours keep half-precision components.
  constexpr float kHalf = 0.002f;
  // Half-precision values between 1 and 2 are about 0.001 apart, so the tolerance covers the
  // rounding of a component such as 1.4.
  EXPECT_NEAR(horizon.redF(), 2.0f, kHalf);
  EXPECT_NEAR(horizon.greenF(), 1.4f, kHalf);
  EXPECT_NEAR(horizon.blueF(), 0.84f, kHalf);
  const QColor sun = recorder.fills[1].color();
  // Halved, these give the scene's own colours: red 1.0 and green 0.95 for the sun, blue 0.1 for
  // the front hill.
  EXPECT_NEAR(sun.redF(), 2.0f, kHalf);
  EXPECT_NEAR(sun.greenF(), 1.9f, kHalf);
  const QColor foreground = recorder.fills[4].color();
  EXPECT_NEAR(foreground.blueF(), 0.2f, kHalf);
}

TEST(LookTile, FourTilesShareARowAndThePreviewFollowsTheColumnWidth) {
  QWidget grid;
  auto* layout = new QGridLayout(&grid);
  layout->setContentsMargins(0, 0, 0, 0);
  LookTile::Columns::apply(*layout);
  std::vector<LookTile*> tiles;
  // Six tiles in four columns fill one row and put two in the next, so 4 and 5 share a line below
  // 0.
  for (int index = 0; index < 6; ++index) {
    // The long title must not widen its column: its cell is held to the same width as those of the
    // digits.
    const QString title = index == 5 ? QStringLiteral("Очень длинное название") : QString::number(index);
    tiles.push_back(new LookTile(title, index == 1, {}, {}, &grid));
    LookTile::Columns::place(*layout, tiles.back(), index);
  }
  for (const int width : {344, 64}) {
    grid.resize(width, grid.heightForWidth(width) > 0 ? grid.heightForWidth(width) : 400);
    grid.show();
    // Delivers the pending layout events, so that the geometry read below belongs to the new
    // width.
    QCoreApplication::processEvents();
    const double column = (width - 3 * LookTile::Columns::spacing) / 4;  // 80, then 10
    for (int index = 0; index < 6; ++index) {
      const QRect cell = tiles[index]->geometry();
      EXPECT_NEAR(cell.width(), column, 1) << width << " " << index;
      // At the width of 344 a column is 80 wide with 8 between columns, so tile 5 starts at (5 %
      // 4) × 88 = 88.
      EXPECT_NEAR(cell.x(), (index % 4) * (column + LookTile::Columns::spacing), 1) << width << " " << index;
      // The preview keeps a ratio of 1.6 to 1: a cell 80 wide has a preview 50 high.
      EXPECT_NEAR(tiles[index]->previewRect().height(), cell.width() / 1.6, 0.5) << width << " " << index;
    }
    EXPECT_EQ(tiles[4]->geometry().y(), tiles[5]->geometry().y());
    EXPECT_GT(tiles[4]->geometry().y(), tiles[0]->geometry().bottom());
    if (width == 344) testing::renderViews(grid, "look-tile-grid");
  }
}

TEST(LookTile, HoverRaisesTheBorderOfAnUnselectedTileOnly) {
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  for (const bool selected : {false, true}) {
    // The transform and the action are both empty here, and the tile has to paint without them.
    LookTile tile(QStringLiteral("Вечер"), selected, {}, {});
    tile.resize(160, tile.heightForWidth(160));
    const QImage before = testing::renderWidget(tile, 1);
    QEnterEvent enter(QPointF(80, 50), QPointF(80, 50), QPointF(80, 50));
    QCoreApplication::sendEvent(&tile, &enter);
    // Sampled at 60 ms and again at 160 ms. Three different colours prove a fade, since a border
    // that jumped would look the same in the last two images.
    clock.advance(60ms);
    const QImage halfway = testing::renderWidget(tile, 1);
    clock.advance(100ms);
    const QImage after = testing::renderWidget(tile, 1);
    // The border's top edge, in the middle of the tile.
    const QColor edgeBefore = testing::pixelAt(before, 80, 0);
    const QColor edgeHalfway = testing::pixelAt(halfway, 80, 0);
    const QColor edgeAfter = testing::pixelAt(after, 80, 0);
    if (selected) {
      EXPECT_EQ(edgeBefore, edgeAfter);
    } else {
      EXPECT_NE(edgeBefore, edgeHalfway);
      EXPECT_NE(edgeHalfway, edgeAfter);
      EXPECT_NE(edgeBefore, edgeAfter);
    }
  }
}

}  // namespace
}  // namespace tarnivox

/*
 * Exercises the glyph that picks the main tile, first its static geometry and then the live widget
 * over a studio model. Each widget case builds a glyph, clicks or hovers over a cell, and reads
 * the result from the model's choice, the tooltip or the accessible text. The dock edge and the
 * layout together decide which cells accept a click, so the cases vary both.
 */
#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "Features/Studio/StudioMainTileGlyph.hpp"
#include "StudioDesk.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox::testing {
namespace {

using namespace std::chrono_literals;

class StudioMainTileGlyphTest : public StudioDesk {
 protected:
  // The model stays with the fixture as `model`, so a test can change the layout after the glyph
  // exists and the glyph's cells follow. No window lays the widget out, hence the explicit resize
  // to its size hint.
  std::unique_ptr<StudioMainTileGlyph> makeGlyph(StudioLayout layout) {
    StudioModel& studio = makeModel();
    studio.setLayout(layout);
    auto glyph = std::make_unique<StudioMainTileGlyph>(studio);
    glyph->resize(glyph->sizeHint());
    return glyph;
  }
  static void click(QWidget& widget, const QRectF& cell) {
    QTest::mouseClick(&widget, Qt::LeftButton, {}, cell.center().toPoint());
  }
  // Runs on the desk's clock, which the base class has already constructed by the time this member
  // is initialised.
  ScopedAnimationClock animations{clock};
};

TEST(StudioMainTileGlyphGeometry, CellsShareTheAreaAndMarkersKeepTheirMinimum) {
  struct Case {
    StudioLayout layout;
    QRectF secondCell;
  };
  // The expected numbers fit an area of 34 × 12 with gaps of 1.5: two cells are (34 − 1.5) / 2 =
  // 16.25 wide, so the second starts at 17.75; grid cells are (12 − 1.5) / 2 = 5.25 high.
  for (const Case& c : {Case{StudioLayout::two, {17.75, 0, 16.25, 12}},
                        Case{StudioLayout::three, {34.0 / 3 + 0.5, 0, 31.0 / 3, 12}},
                        Case{StudioLayout::grid, {17.75, 0, 16.25, 5.25}}}) {
    const QRectF cell = StudioMainTileGlyph::cellRect(c.layout, 1);
    EXPECT_NEAR(cell.x(), c.secondCell.x(), 1e-9) << int(c.layout);
    EXPECT_NEAR(cell.width(), c.secondCell.width(), 1e-9) << int(c.layout);
    EXPECT_NEAR(cell.height(), c.secondCell.height(), 1e-9) << int(c.layout);
  }
  EXPECT_NEAR(StudioMainTileGlyph::cellRect(StudioLayout::grid, 3).y(), 6.75, 1e-9);
  // A side marker takes 0.55 of the cell height, here 5.25 × 0.55 = 2.89, which is under the
  // minimum of 3.
  const QRectF flat = StudioMainTileGlyph::markerRect(DockEdge::right, {0, 0, 16.25, 5.25});
  EXPECT_EQ(flat.height(), 3) << "the stroke keeps its minimum length";
  EXPECT_EQ(flat.right(), 16.25 - 1.5);
  const QRectF bottom = StudioMainTileGlyph::markerRect(DockEdge::bottom, {0, 0, 16.25, 12});
  EXPECT_NEAR(bottom.width(), 16.25 * 0.55, 1e-9);
  EXPECT_EQ(bottom.bottom(), 12 - 1.5);
}

TEST_F(StudioMainTileGlyphTest, GridWithTheDockBelowRefusesTheTopCells) {
  auto glyph = makeGlyph(StudioLayout::grid);
  EXPECT_EQ(glyph->toolTipAt(glyph->cellAt(0).center()), QStringLiteral("Сюда панель задач не встанет: снизу другой экран студии"));
  EXPECT_EQ(glyph->toolTipAt(glyph->cellAt(2).center()), QStringLiteral("Сделать основным экраном"));
  // A refused cell swallows the click without storing a choice, so the automatic main tile stays
  // in force.
  click(*glyph, glyph->cellAt(1));
  EXPECT_FALSE(model->mainChoice());
  renderViews(*glyph, "studio-glyph-grid");
  click(*glyph, glyph->cellAt(3));
  EXPECT_EQ(model->mainChoice(), 3);
  clock.advance(1s);
  renderViews(*glyph, "studio-glyph-grid-main-4");
  auto* accessible = QAccessible::queryAccessibleInterface(glyph.get());
  // Cells count from 0 in code but from 1 in spoken text: cell 3 is read out as screen 4.
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Четыре экрана, 2×2, основной экран"));
  EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("экран 4 из 4"));
}

TEST_F(StudioMainTileGlyphTest, ThreeWithTheDockLeftHasOneHostCell) {
  dock.dockEdge = DockEdge::left;
  auto glyph = makeGlyph(StudioLayout::three);
  for (int cell : {1, 2}) {
    EXPECT_EQ(glyph->toolTipAt(glyph->cellAt(cell).center()), QStringLiteral("Сюда панель задач не встанет: слева другой экран студии"));
    click(*glyph, glyph->cellAt(cell));
  }
  EXPECT_FALSE(model->mainChoice());
  renderViews(*glyph, "studio-glyph-three-left");
  // The same glyph now has two cells and a bottom dock, so cell 1, refused a moment ago, can be
  // hovered as a host.
  model->setLayout(StudioLayout::two);
  dock.dockEdge = DockEdge::bottom;
  const QPointF at = glyph->cellAt(1).center();
  QMouseEvent move(QEvent::MouseMove, at, glyph->mapToGlobal(at), Qt::NoButton, {}, {});
  QApplication::sendEvent(glyph.get(), &move);
  EXPECT_EQ(glyph->hovered(), 1);
  renderViews(*glyph, "studio-glyph-two-hover");
}

}  // namespace
}  // namespace tarnivox::testing

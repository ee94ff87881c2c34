/*
 * Exercises the larger map on which the user picks the main tile, by mouse, keyboard and
 * accessibility actions, together with its static geometry and texts. Input goes to the map, the
 * map passes a permitted choice to the studio model, and the tests read it back from the model,
 * the chip for the automatic choice and the accessible value. Tiles that cannot host the dock are
 * refused on each of these routes. The last case follows the model through starting, running,
 * moving and failing, where the test clock has to be advanced for each wait to end.
 */
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "Features/Studio/StudioMainTileMap.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "StudioDesk.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox::testing {
namespace {

using namespace std::chrono_literals;

class StudioMainTileMapTest : public StudioDesk {
 protected:
  // Turns off Qt's interface effects for the whole application, not just for this fixture, and
  // does not turn them back on afterwards.
  StudioMainTileMapTest() { QApplication::setEffectEnabled(Qt::UI_General, false); }

  // The canvas is 5120 × 1440, the size of the wide monitor. The height is asked for after the
  // layout is set and the map is built, so the hint belongs to that layout.
  std::unique_ptr<StudioMainTileMap> makeMap(StudioLayout layout) {
    StudioModel& studio = makeModel();
    studio.setLayout(layout);
    auto map = std::make_unique<StudioMainTileMap>(studio, Size{5120, 1440}, 1);
    map->resize(600, map->sizeHint().height());
    return map;
  }
  // Returns whether the widget consumed the key. A key can be consumed without any visible effect,
  // so tests check the cursor separately.
  static bool sendKey(QWidget& widget, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
    return event.isAccepted();
  }
  // Delivers the focus event directly, so no window has to be shown or activated. The map places
  // its cursor on the current main tile in response.
  static void focus(QWidget& widget) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&widget, &in);
  }
  static QPoint centre(const QRectF& rect) { return rect.center().toPoint(); }
  static QString accessibleValue(QWidget& widget) {
    return QAccessible::queryAccessibleInterface(&widget)->text(QAccessible::Value);
  }

  ScopedAnimationClock animations{clock};
};

TEST_F(StudioMainTileMapTest, GridWithTheDockBelowRefusesTheTopRowAndStepsOverIt) {
  auto map = makeMap(StudioLayout::grid);
  EXPECT_EQ(map->autoChip().text(), QStringLiteral("Авто · слева внизу"));
  EXPECT_EQ(map->autoChip().kind(), PanelChip::Kind::selected);
  for (int tile : {0, 1}) {
    EXPECT_EQ(map->toolTipAt(map->tileRect(tile).center()), QStringLiteral("Сюда панель задач не встанет: снизу другой экран студии"));
    QTest::mouseClick(map.get(), Qt::LeftButton, {}, centre(map->tileRect(tile)));
  }
  EXPECT_FALSE(model->mainChoice());
  // Refused clicks leave the automatic choice: tile 2, bottom left, announced as screen 3 of 4.
  EXPECT_EQ(accessibleValue(*map), QStringLiteral("экран 3 из 4"));

  // Before focus arrives there is no cursor, so Space has nothing to choose and is left
  // unconsumed.
  EXPECT_FALSE(sendKey(*map, Qt::Key_Space)) << "no cursor yet";
  focus(*map);
  EXPECT_EQ(map->cursor(), 2);
  EXPECT_TRUE(sendKey(*map, Qt::Key_Up));
  EXPECT_EQ(map->cursor(), 2) << "the top row cannot carry the Dock";
  // From tile 2 the only other host in a grid with a bottom dock is tile 3, to its right.
  EXPECT_TRUE(sendKey(*map, Qt::Key_Right));
  EXPECT_EQ(map->cursor(), 3);
  clock.advance(1s);
  renderViews(*map, "studio-map-grid-cursor");
  EXPECT_TRUE(sendKey(*map, Qt::Key_Space));
  EXPECT_EQ(model->mainChoice(), 3);
  EXPECT_EQ(model->mainTile(), 3);
  // The chip is marked as selected only while no explicit choice exists; clicking it clears the
  // choice again.
  EXPECT_EQ(map->autoChip().kind(), PanelChip::Kind::plain);
  EXPECT_EQ(map->toolTipAt(map->tileRect(3).center()), QStringLiteral("Основной экран студии"));
  EXPECT_EQ(map->toolTipAt(map->tileRect(2).center()), QStringLiteral("Сделать основным экраном"));

  map->autoChip().click();
  EXPECT_FALSE(model->mainChoice());
}

TEST_F(StudioMainTileMapTest, ClicksChooseHostTilesOnly) {
  // With the dock on the left, only the leftmost of three tiles has no other tile between it and
  // that edge, so tile 0 is the single host.
  dock.dockEdge = DockEdge::left;
  auto map = makeMap(StudioLayout::three);
  QTest::mouseClick(map.get(), Qt::LeftButton, {}, centre(map->tileRect(2)));
  EXPECT_FALSE(model->mainChoice());
  QTest::mouseClick(map.get(), Qt::LeftButton, {}, centre(map->tileRect(0)));
  EXPECT_EQ(model->mainChoice(), 0);
  focus(*map);
  // With one host there is nowhere to step, yet each arrow is still consumed and the cursor stays
  // put.
  for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
    EXPECT_TRUE(sendKey(*map, key));
    EXPECT_EQ(map->cursor(), 0);
  }
}

TEST_F(StudioMainTileMapTest, AccessibilityStepsThroughTheHostTiles) {
  auto map = makeMap(StudioLayout::three);
  model->chooseMainTile(1);
  auto* actions = QAccessible::queryAccessibleInterface(map.get())->actionInterface();
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(accessibleValue(*map), QStringLiteral("экран 2 из 3"));
  EXPECT_TRUE(actions->actionNames().contains(QStringLiteral("Сделать основным экран 3")));
  // Increase and decrease act on the model at once, without a separate confirmation: 1 goes to 2,
  // stays at 2 at the end, then two decreases lead to 0.
  actions->doAction(QAccessibleActionInterface::increaseAction());
  EXPECT_EQ(model->mainTile(), 2);
  actions->doAction(QAccessibleActionInterface::increaseAction());
  EXPECT_EQ(model->mainTile(), 2) << "nothing follows the last tile";
  actions->doAction(QAccessibleActionInterface::decreaseAction());
  actions->doAction(QAccessibleActionInterface::decreaseAction());
  EXPECT_EQ(model->mainTile(), 0);
  actions->doAction(QStringLiteral("Основной экран — авто"));
  EXPECT_FALSE(model->mainChoice());
}

TEST(StudioMainTileMapGeometry, ScalesTheCanvasOntoTheBoard) {
  const auto g = StudioMainTileMap::geometry(StudioLayout::two, {5120, 1440}, 1, {600, 220});
  // The width keeps 64 free, so the scale is (600 − 64) / 5120, and 1440 at that scale gives
  // 150.75.
  EXPECT_NEAR(g.k, 536.0 / 5120, 1e-9);
  EXPECT_NEAR(g.screen.width(), 536, 0.01);
  EXPECT_NEAR(g.screen.height(), 150.75, 0.01);
  ASSERT_EQ(g.tiles.size(), 2U);
  EXPECT_NEAR(g.tiles[1].left() - g.tiles[0].right(), 4, 0.01);

  // A width of 63 is less than the 64 kept free. Too little room in either direction yields no
  // tiles rather than ones of negative size.
  for (QSizeF small : {QSizeF(63, 220), QSizeF(600, 35)})
    EXPECT_TRUE(StudioMainTileMap::geometry(StudioLayout::grid, {5120, 1440}, 1, small).tiles.empty());

  const QSizeF dock = StudioMainTileMap::dockSize(DockEdge::bottom, {100, 50});
  EXPECT_NEAR(dock.width(), 29.75, 1e-9);
  EXPECT_NEAR(dock.height(), 6.3, 1e-9);
  EXPECT_EQ(StudioMainTileMap::dockMargin({30, 20}), 2);

  // Eleven rows from 11 to 231 are 22 apart on average; one more such step would reach 253, past
  // the height of 250.
  const auto rows = StudioMainTileMap::dotCentres(250);
  ASSERT_EQ(rows.size(), 11U);
  EXPECT_EQ(rows.front(), 11);
  EXPECT_EQ(rows.back(), 231);
}

TEST(StudioMainTileMapTexts, NamesPlacesAndReasons) {
  // The same index reads differently by layout: tile 1 is the centre of three but the right one of
  // two.
  EXPECT_EQ(StudioMainTileMap::place(1, StudioLayout::three), QStringLiteral("по центру"));
  EXPECT_EQ(StudioMainTileMap::place(2, StudioLayout::three), QStringLiteral("справа"));
  EXPECT_EQ(StudioMainTileMap::place(1, StudioLayout::two), QStringLiteral("справа"));
  EXPECT_EQ(StudioMainTileMap::place(3, StudioLayout::grid), QStringLiteral("справа внизу"));
  EXPECT_EQ(StudioMainTileMap::blockedReason(DockEdge::right), QStringLiteral("Сюда панель задач не встанет: справа другой экран студии"));
}

TEST_F(StudioMainTileMapTest, CaptionShowsAMoveAndItsFailure) {
  auto map = makeMap(StudioLayout::three);
  renderViews(*map, "studio-map-three");
  auto start = model->start();
  ASSERT_EQ(model->state(), StudioModel::State::starting);
  // Tile 0 could host the dock, so only the starting state can be the reason that this click has
  // no effect.
  QTest::mouseClick(map.get(), Qt::LeftButton, {}, centre(map->tileRect(0)));
  map->autoChip().click();
  EXPECT_FALSE(model->mainChoice()) << "the map does not respond while the studio starts";
  EXPECT_FALSE(map->autoChip().isEnabled());
  clock.advance(3 * settle);
  ASSERT_TRUE(model->isRunning());
  // While the studio runs, a choice begins a move that lasts until the clock advances; the caption
  // is rendered in between.
  model->chooseMainTile(0);
  ASSERT_TRUE(model->isMovingMain());
  renderViews(*map, "studio-map-three-moving");
  clock.advance(2s);
  EXPECT_FALSE(model->isMovingMain());
  EXPECT_EQ(model->mainTile(), 0);

  // The refused arrangement is reported at once, before the clock moves. The later second only
  // lets the view catch up before it is rendered.
  desk.failStep(ConfigurationStep::configureOrigin, 1000);
  model->chooseMainTile(2);
  ASSERT_TRUE(model->mainMoveError());
  clock.advance(1s);
  renderViews(*map, "studio-map-three-failed");
}

}  // namespace
}  // namespace tarnivox::testing

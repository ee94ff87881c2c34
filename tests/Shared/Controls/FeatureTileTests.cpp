/*
 * Exercises a feature tile: which colour fills it, whether it answers the pointer and how it
 * presents itself to assistive technology. Most of this turns on whether an action was passed:
 * with one the tile behaves as a button, without one it ignores hover and clicks. Two helpers
 * supply its face and send it pointer events, and the last test lays three tiles in a grid for a
 * picture.
 */
#include <QAccessible>
#include <QEnterEvent>
#include <QGridLayout>
#include <QTest>

#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Shared/Controls/FeatureTile.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Style/PageStyle.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/TilePalette.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

FeatureTile::Face face() {
  return {"rectangle.split.3x1.fill", TilePalette::tilePink(), "Студия", "Делит экран на части"};
}

// Sends the events straight to the tile, so the result does not depend on where the real pointer
// is. sendEvent returns after delivery, which lets the events live on the stack.
void hover(FeatureTile& tile, bool inside) {
  if (inside) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&tile, &enter);
  } else {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&tile, &leave);
  }
}

TEST(FeatureTile, FillsWithTheTintWhileOnTheHoverWhileHoveredAndTheCardOtherwise) {
  // One of the two opacities is 0 in each row, and the other picks both the base colour and its
  // strength. "on and hovered" expects the tint, so being on outranks the hover.
  struct Case {
    const char* name;
    bool withAction;
    bool on;
    bool hovered;
    double tintOpacity;  // 0: not the tint
    double primaryOpacity;
  };
  const std::vector<Case> cases{
      {"on", true, true, false, FeatureTile::onOpacity, 0},
      {"on and hovered", true, true, true, FeatureTile::onOpacity, 0},
      {"hovered", true, false, true, 0, PageStyle::hoverOpacity},
      {"at rest", true, false, false, 0, PageStyle::cardOpacity},
      {"hovered without action", false, false, true, 0, PageStyle::cardOpacity},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    int clicks = 0;
    // The cast gives both branches one type. The null branch becomes an empty function, which the
    // tile takes as having no action.
    FeatureTile tile(face(), test.withAction ? std::function<void()>([&] { ++clicks; }) : nullptr, nullptr);
    tile.setOn(test.on);
    hover(tile, test.hovered);
    const QColor expected = test.tintOpacity > 0
                                ? Panel::withOpacity(TilePalette::tilePink(), test.tintOpacity)
                                : Panel::withOpacity(Panel::primary(tile.palette()), test.primaryOpacity);
    // Read right after the state changed, so fill() must give the colour of the state itself, not
    // one on its way there.
    EXPECT_EQ(tile.fill(), expected);
    EXPECT_EQ(tile.isHovered(), test.hovered && test.withAction);
    EXPECT_EQ(tile.cursor().shape(), test.withAction ? Qt::PointingHandCursor : Qt::ArrowCursor);
    tile.resize(300, 60);
    // The centre of the 300 × 60 tile; without the resize the point might fall outside it.
    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(150, 30));
    EXPECT_EQ(clicks, test.withAction ? 1 : 0);
  }
}

TEST(FeatureTile, IsAtLeast52HighAndReportsItselfSelectedWhileOn) {
  FeatureTile tile(face(), [] {}, nullptr);
  tile.adjustSize();
  EXPECT_GE(tile.height(), FeatureTile::minimumHeight);
  // Qt owns the interface, so it is not deleted here. The same pointer is asked again after setOn,
  // which shows that the state is read live.
  auto* accessible = QAccessible::queryAccessibleInterface(&tile);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::Button);
  EXPECT_FALSE(accessible->state().selected);
  tile.setOn(true);
  EXPECT_TRUE(accessible->state().selected);
  EXPECT_EQ(accessible->text(QAccessible::Name), "Студия");

  // With a switch inside and no action of its own, the tile reports a group and leaves the
  // pressing to the switch.
  FeatureTile container(face(), nullptr, new PanelSwitch("Студия"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&container)->role(), QAccessible::Grouping);
}

TEST(FeatureTile, Renders) {
  VirtualClock clock;
  testing::ScopedAnimationClock animations(clock);
  QWidget grid;
  auto* layout = new QGridLayout(&grid);
  // Made without a parent: adding the tiles to the layout hands them to `grid`, which deletes
  // them.
  auto* on = new FeatureTile(face(), [] {}, nullptr);
  on->setOn(true);
  layout->addWidget(on, 0, 0);
  layout->addWidget(new FeatureTile({"bolt.fill", TilePalette::tileOrange(), "Яркость сверх предела",
                                     "Для ярких сцен и солнечного света: до 1600 нит"},
                                    [] {}, nullptr),
                    0, 1);
  layout->addWidget(new FeatureTile({"display", TilePalette::tileBlue(), "HiDPI", "Чёткий текст"}, nullptr,
                                    new PanelSwitch("HiDPI")),
                    1, 0);
  grid.resize(560, 140);
  clock.advance(std::chrono::seconds(1));  // the tile that is on has lit up
  testing::renderViews(grid, "feature-tiles");
}

}  // namespace
}  // namespace tarnivox

// The protection switches and the anchor controls over the models on the desk: the menu's
// header and items by the side the display sits on, a chosen alignment, the row greyed out
// while the arrangement is protected; renders of each.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "Features/ProtectConfiguration/LayoutAnchorMenu.hpp"
#include "Features/ProtectConfiguration/LayoutAnchorModel.hpp"
#include "Features/ProtectConfiguration/LayoutAnchorRow.hpp"
#include "Features/ProtectConfiguration/ProtectionModel.hpp"
#include "Features/ProtectConfiguration/ProtectionToggles.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Support/ViewTesting.hpp"
#include "TopologyDesk.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::onScreen;

// Checks the protection switches, the anchor menu and the anchor row as views over real models on
// a simulated desk. Input goes through menu entries and mouse clicks, and the results are read
// both from the models and from the widgets, which follow the models' changes without being
// rebuilt. The anchor controls depend on the shape the anchor model reads while settling, so a
// test places the monitor and calls settled() before it expects a menu or a visible row. Views
// without a parent are held by a unique_ptr in the test and die before the fixture's models.
class ProtectionViews : public testing::TopologyDesk {
 protected:
  testing::ScopedAnimationClock animations{clock};
  ProtectionModel protection{repository, arrangement, &rotation, &profiles, defaults, clock, 1s, 3s};
  LayoutAnchorModel anchors{arrangement, defaults};

  // Centres the monitor under the panel, which is 1512 by 982: x = (1512 - 1920) / 2 = -204. The
  // settle makes the model read the new side; without it the menu would not know where the monitor
  // sits.
  void placeBelow() {
    edit(monitor, [](Desk::Display& display) { display.origin = {-204, 982}; });
    anchors.settled();
  }
  // The menu's texts in order, a divider as "—", a checked item marked "✓ ".
  static std::vector<QString> texts(QMenu& menu) {
    std::vector<QString> out;
    for (auto* action : menu.actions())
      out.push_back(action->isSeparator() ? QStringLiteral("—")
                                          : (action->isChecked() ? QStringLiteral("✓ ") : QString()) + action->text());
    return out;
  }
  // A view placed in a shown window, as its caller places it.
  template <class V>
  V* placed(V* view) {
    // The layout makes the view a child of the window, which then owns it. A widget takes only one
    // layout, so a test can place a single view this way.
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(view);
    onScreen(&window, QSize(260, 160));
    return view;
  }
  // Declared after the models and so destroyed before them, taking the placed view along while the
  // models it refers to still exist.
  QWidget window;

  // Compares the plain text, without the check mark that texts() adds. ADD_FAILURE does not stop
  // the test, so the missing title is on record before the caller receives null.
  static QAction* item(QMenu& menu, const QString& text) {
    for (auto* action : menu.actions())
      if (action->text() == text) return action;
    ADD_FAILURE() << text.toStdString() << " not in the menu";
    return nullptr;
  }
};

TEST_F(ProtectionViews, ADisplayBelowThePanelOffersTheThreeAlignmentsAndThenTheChosenOneAndNone) {
  placeBelow();
  LayoutAnchorMenu menu(anchors, monitor);
  // The monitor already sits centred, yet the chip says there is no anchor: a position alone does
  // not choose an alignment.
  EXPECT_EQ(menu.chip()->text(), "Нет");
  EXPECT_EQ(texts(*menu.menu()), (std::vector<QString>{"Под «Встроенный экран»", "По левому краю", "По центру",
                                                        "По правому краю"}));
  EXPECT_FALSE(menu.menu()->actions().front()->isEnabled());  // the header is no choice

  item(*menu.menu(), "По центру")->trigger();
  EXPECT_EQ(menu.chip()->text(), "По центру");
  // The divider and the entry for removing the anchor appear only once there is one to remove.
  EXPECT_EQ(texts(*menu.menu()), (std::vector<QString>{"Под «Встроенный экран»", "По левому краю", "✓ По центру",
                                                        "По правому краю", "—", "Нет"}));
  onScreen(&menu, menu.sizeHint());
  testing::renderViews(*menu.menu(), QStringLiteral("layout-anchor-menu-open"));

  // Removes the anchor in the model, and the chip falls back to its first text without a new menu
  // being built.
  item(*menu.menu(), "Нет")->trigger();
  EXPECT_FALSE(anchors.anchor(monitor));
  EXPECT_EQ(menu.chip()->text(), "Нет");
}

TEST_F(ProtectionViews, ADisplayBesideItsNeighbourIsAlignedByItsTopAndBottomEdges) {
  // The desk starts with the monitor on the right, so no edit is needed. Beside a neighbour the
  // displays share a vertical edge, and the entries therefore name top and bottom where the menu
  // of a display below names left and right.
  anchors.settled();  // the monitor sits to the right of the panel
  LayoutAnchorMenu menu(anchors, monitor);
  EXPECT_EQ(texts(*menu.menu()), (std::vector<QString>{"Справа от «Встроенный экран»", "По верхнему краю",
                                                        "По центру", "По нижнему краю"}));
}

TEST_F(ProtectionViews, NothingIsShownBeforeTheFirstSettleNorForALonelyOrMirroredDisplay) {
  auto* row = placed(new LayoutAnchorRow(anchors, monitor, false));
  // The window is shown, so an invisible row has hidden itself. It has no side to offer until the
  // first settle, appears with that settle, and hides again once the monitor mirrors the panel.
  EXPECT_FALSE(row->isVisible());
  anchors.settled();
  EXPECT_TRUE(row->isVisible());
  edit(monitor, [](Desk::Display& display) { display.mirrorOf = builtIn; });
  anchors.settled();
  EXPECT_FALSE(row->isVisible());
}

TEST_F(ProtectionViews, TheArrangementSwitchGreysTheAnchorRowOutAtOnce) {
  placeBelow();
  auto* toggles = onScreen(new ProtectionToggles(&protection, &anchors, monitor), QSize(260, 120));
  // onScreen() gets a view without a parent, so the test has to delete it; this also happens when
  // an ASSERT leaves early.
  std::unique_ptr<QWidget> owner(toggles);
  ASSERT_NE(toggles->anchorRow(), nullptr);
  EXPECT_TRUE(toggles->anchorRow()->isEnabled());
  EXPECT_EQ(toggles->anchorRow()->toolTip(),
            "Держит экран выровненным по соседнему, когда меняется разрешение или поворот");
  testing::fitToWidth(*toggles, 260);
  testing::renderViews(*toggles, QStringLiteral("protection-toggles-free"));

  // Neither the clock nor a settle follows the click, so the row must react to the model's change
  // itself. Protection and anchors would both place the monitor, which is why the row is disabled
  // while the arrangement is protected.
  QTest::mouseClick(toggles->arrangementSwitch(), Qt::LeftButton);
  EXPECT_TRUE(protection.isArrangementProtected(monitor));
  EXPECT_TRUE(toggles->arrangementSwitch()->isChecked());
  EXPECT_FALSE(toggles->anchorRow()->isEnabled());
  EXPECT_EQ(toggles->anchorRow()->toolTip(), "Расположение уже держит защита");
  EXPECT_TRUE(protection.saved().arrangement.has_value());  // captured at once
  testing::renderViews(*toggles, QStringLiteral("protection-toggles-protected"));

  // The two switches are independent: the mode is captured on its own click, after the arrangement
  // was.
  QTest::mouseClick(toggles->modeSwitch(), Qt::LeftButton);
  EXPECT_TRUE(protection.isModeProtected(monitor));
  EXPECT_TRUE(protection.saved().modes.contains(monitorKey));
}

TEST_F(ProtectionViews, WithoutAProtectionModelNothingAndWithoutAnchorsOnlyTheSwitches) {
  placeBelow();
  // Anchors are supplied and the monitor has a shape, yet the missing protection model alone keeps
  // the whole view hidden.
  auto* none = placed(new ProtectionToggles(nullptr, &anchors, monitor));
  EXPECT_FALSE(none->isVisible());
  auto* plain = onScreen(new ProtectionToggles(&protection, nullptr, monitor), QSize(260, 120));
  std::unique_ptr<QWidget> plainOwner(plain);
  EXPECT_TRUE(plain->isVisible());
  // Without an anchor model the row is not created at all, so callers must expect null here; the
  // two switches stay.
  EXPECT_EQ(plain->anchorRow(), nullptr);
  EXPECT_EQ(plain->findChildren<PanelSwitch*>().size(), 2u);
}

TEST_F(ProtectionViews, TheSwitchesFollowTheModel) {
  auto* toggles = onScreen(new ProtectionToggles(&protection, &anchors, monitor), QSize(260, 120));
  std::unique_ptr<QWidget> owner(toggles);
  // The model is changed directly, and the switch is read right after with no event loop in
  // between, so the view has to update within the model's notification.
  protection.setModeProtected(true, monitor);
  EXPECT_TRUE(toggles->modeSwitch()->isChecked());
  protection.setModeProtected(false, monitor);
  EXPECT_FALSE(toggles->modeSwitch()->isChecked());
}

TEST_F(ProtectionViews, ANarrowRowPutsTheCaptionAboveTheMenu) {
  placeBelow();
  auto* row = onScreen(new LayoutAnchorRow(anchors, monitor, false), QSize(260, 24));
  std::unique_ptr<QWidget> owner(row);
  EXPECT_FALSE(row->isStacked());
  // At 60 pixels the caption and the menu no longer fit side by side. Going back to 260 undoes it,
  // so the layout is chosen anew from each width and does not stick.
  row->resize(60, 60);
  EXPECT_TRUE(row->isStacked());
  row->resize(260, 24);
  EXPECT_FALSE(row->isStacked());
}

}  // namespace
}  // namespace tarnivox

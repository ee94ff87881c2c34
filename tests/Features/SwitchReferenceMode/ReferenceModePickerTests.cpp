// The reference-mode picker over the model and the built-in desk's panel.

#include <QComboBox>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

#include "Features/SwitchReferenceMode/ReferenceModeModel.hpp"
#include "Features/SwitchReferenceMode/ReferenceModePicker.hpp"
#include "Platform/Display/MonitorPanelReferenceModes.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Support/ViewTesting.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

// Drives the picker from the simulated desk up: the fixture chains desk, panel, service and model
// in the order each needs the one before, then announces the displays so that the model has lists
// to show. A choice is played by emitting the menu's signal, and the result is read from the menu
// and its warning.
class ReferenceModePickerTest : public ::testing::Test {
 protected:
  ReferenceModePickerTest() { model.displaysChanged({1, 2, 3}); }

  // Shows the widget without putting it on screen, then activates the layout so that sizeHint() is
  // up to date before its height is used.
  void fit(QWidget& widget) {
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    widget.layout()->activate();
    widget.resize(360, widget.sizeHint().height());
  }

  DeskState desk{DeskFile::builtIn("/tmp")};
  MonitorPanel panel{desk};
  MonitorPanelReferenceModes service{panel};
  ReferenceModeModel model{service};
};

TEST_F(ReferenceModePickerTest, ListsThePanelsModesWithTheActiveOneSelected) {
  ReferenceModePicker picker(1, model);
  fit(picker);
  ASSERT_EQ(picker.menu()->count(), 5);
  // Menu items count from 0 and modes from 1, so item 4 is mode 5.
  EXPECT_EQ(picker.menu()->itemText(4), QStringLiteral("#5"));
  EXPECT_EQ(picker.menu()->currentText(), QStringLiteral("XDR Display (P3-1600 nits)"));
  EXPECT_TRUE(picker.warning()->isHidden());
  testing::renderViews(picker, "reference-mode-picker");
}

TEST_F(ReferenceModePickerTest, ARefusedSwitchShowsTheWarningUntilASwitchSucceeds) {
  ReferenceModePicker picker(1, model);
  fit(picker);
  // presets counts from 0 as well: entry 2 is the third mode, the one item 2 asks for.
  desk.modify([](Desk& live, auto&) { live.display(1)->presets[2].refuses = true; });
  picker.menu()->activated(2);  // as a choice in the menu
  EXPECT_FALSE(picker.warning()->isHidden());
  EXPECT_EQ(picker.warning()->text(), QStringLiteral("Система не дала сменить режим, попробуйте ещё раз"));
  // The menu shows the mode the system kept.
  EXPECT_EQ(picker.menu()->currentIndex(), 0);
  fit(picker);
  testing::renderViews(picker, "reference-mode-picker-refused");

  picker.menu()->activated(1);
  EXPECT_TRUE(picker.warning()->isHidden());
  // Emitting the signal does not move the menu itself, so the picker must have set index 1 from
  // the model.
  EXPECT_EQ(picker.menu()->currentIndex(), 1);
}

TEST_F(ReferenceModePickerTest, ADisplayWithoutReferenceModesHasNoPicker) {
  QWidget parent;
  // Under an unshown parent, isHidden() is true only after an explicit hide.
  auto* picker = new ReferenceModePicker(2, model, &parent);
  EXPECT_TRUE(picker->isHidden());
  picker->setDisplay(1);
  EXPECT_FALSE(picker->isHidden());
  EXPECT_EQ(picker->menu()->count(), 5);
}

}  // namespace
}  // namespace tarnivox

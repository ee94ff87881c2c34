// The display group views: the section's chips, alignment menu, name field, switches and
// removal, the display page's menu, and renders of both.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "Features/GroupDisplays/DisplayGroupMenu.hpp"
#include "Features/GroupDisplays/DisplayGroupsModel.hpp"
#include "Features/GroupDisplays/DisplayGroupsSection.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using testing::FakeDisplayRepository;

// The shown name is also the system's name, and id 1 is the built-in display.
Display shown(DisplayID id, const std::string& name) {
  return Display(id, name, id == 1, std::nullopt, false, name, false, false);
}

// Types text as the keyboard would, one key event per character (any script).
void type(QWidget* field, const QString& text) {
  for (const QChar character : text) {
    // The character travels in the event's text, so no key code is needed for Cyrillic letters.
    // One event carries one UTF-16 unit; a character that needs two would arrive as two events.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
    QApplication::sendEvent(field, &press);
  }
}

// A separator is listed as "— " plus its title, so a section heading can be told from an ordinary
// entry, and an untitled separator reads as "— " alone.
std::vector<std::string> texts(const QMenu& menu) {
  std::vector<std::string> out;
  for (const auto* action : menu.actions())
    out.push_back(action->isSeparator() ? "— " + action->text().toStdString() : action->text().toStdString());
  return out;
}

class DisplayGroupViews : public ::testing::Test {
 protected:
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  FakeDisplayRepository repository;
  MemorySettingsStore defaults;
  std::vector<Display> online{shown(1, "Встроенный экран"), shown(2, "DELL U2720Q"), shown(3, "LG HDR 4K")};
  // The model asks for the online displays through a callback, so changing the vector changes what
  // it finds the next time it asks. No signal goes with such a change.
  DisplayGroupsModel model{repository, defaults, [this] { return online; }};
  // Each entry is the reference display's id, then the ids of the displays that were to be matched
  // to it.
  std::vector<std::pair<DisplayID, std::vector<DisplayID>>> alignments;

  void SetUp() override {
    repository.hardwareKeys = {{1, "1552-41010-0"}, {2, "4268-16816-1"}, {3, "7789-23305-1"}};
    model.alignScale = [this](const Display& reference, const std::vector<Display>& others) {
      std::vector<DisplayID> ids;
      for (const auto& display : others) ids.push_back(display.id());
      alignments.emplace_back(reference.id(), ids);
    };
  }

  // Takes ownership of the raw pointer before laying the view out at the given width, so callers
  // pass a new view without a parent.
  template <class W>
  static std::unique_ptr<W> placed(W* view, int width) {
    std::unique_ptr<W> owned(view);
    testing::fitToWidth(*owned, width);
    return owned;
  }
};

TEST_F(DisplayGroupViews, WithoutAModelNeitherViewShowsAnything) {
  QWidget page;
  auto* section = new DisplayGroupsSection(nullptr, &page);
  auto* menu = new DisplayGroupMenu(nullptr, 2, &page);
  // Children of a hidden page are never visible, so the checks would pass for the wrong reason
  // unless the page is shown. The attribute lets it count as shown without a window appearing.
  page.setAttribute(Qt::WA_DontShowOnScreen);
  page.show();
  EXPECT_FALSE(section->isVisible());
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(section->addButton(), nullptr);
  EXPECT_EQ(menu->menu(), nullptr);
}

TEST_F(DisplayGroupViews, AChipPressTogglesMembershipAndMovesTheDisplayToTheEnd) {
  model.add(1);
  // The group now holds displays 1 and 3 in that order, and display 2 is the chip left plain.
  model.setMember(true, 3, model.groups()[0].id);
  auto section = placed(new DisplayGroupsSection(&model), 520);
  ASSERT_EQ(section->blocks().size(), 1u);
  auto* block = section->blocks()[0];
  ASSERT_EQ(block->chips().size(), 3u);
  EXPECT_EQ(block->chips()[1]->text(), "DELL U2720Q");
  EXPECT_EQ(block->chips()[0]->kind(), PanelChip::Kind::selected);
  EXPECT_TRUE(block->chips()[0]->isChecked());
  EXPECT_EQ(block->chips()[1]->kind(), PanelChip::Kind::plain);
  EXPECT_FALSE(block->chips()[1]->isChecked());

  // The first press takes display 1 out and leaves only 3; the second adds it behind 3. The chip
  // itself keeps its place, as chips follow the online displays and not the order of members.
  QTest::mouseClick(block->chips()[0], Qt::LeftButton);
  EXPECT_EQ(model.groups()[0].members, std::vector<std::string>{"7789-23305-1"});
  EXPECT_EQ(block->chips()[0]->kind(), PanelChip::Kind::plain);
  EXPECT_FALSE(block->chips()[0]->isChecked());
  QTest::mouseClick(block->chips()[0], Qt::LeftButton);
  EXPECT_EQ(model.groups()[0].members, (std::vector<std::string>{"7789-23305-1", "1552-41010-0"}));
  EXPECT_EQ(block->chips()[0]->kind(), PanelChip::Kind::selected);
}

TEST_F(DisplayGroupViews, AlignmentIsOfferedFromTwoOnlineMembersAndListsThemUnderItsSection) {
  // A display may be in several groups: both hold display 2, and the second also gets 3, so one
  // has a single online member and the other has two.
  model.add(2);
  model.add(2);
  model.setMember(true, 3, model.groups()[1].id);
  auto section = placed(new DisplayGroupsSection(&model), 520);
  auto* single = section->blocks()[0];
  auto* pair = section->blocks()[1];
  EXPECT_FALSE(single->alignButton()->isEnabled());
  EXPECT_TRUE(pair->alignButton()->isEnabled());
  EXPECT_EQ(texts(*pair->alignMenu()), (std::vector<std::string>{"— Как на экране", "DELL U2720Q", "LG HDR 4K"}));
  EXPECT_EQ(pair->alignButton()->toolTip().toStdString(),
            "Остальные экраны группы получат разрешение с тем же размером текста. Экраны без известного "
            "физического размера пропускаются");

  // Entry 0 is the section heading, so index 2 is display 3. It becomes the reference, and display
  // 2 is the one to be matched.
  pair->alignMenu()->actions()[2]->trigger();
  ASSERT_EQ(alignments.size(), 1u);
  EXPECT_EQ(alignments[0], (std::pair<DisplayID, std::vector<DisplayID>>{3, {2}}));

  // A member gone offline is neither offered nor a chip, and stays in the group.
  online.pop_back();
  // Taking a display out of the vector sends no signal, so the section is hidden and shown again
  // to make it read the online displays anew.
  section->hide();
  section->show();
  EXPECT_FALSE(pair->alignButton()->isEnabled());
  // The remaining member is still listed, but with nobody to align to it the button is disabled.
  EXPECT_EQ(texts(*pair->alignMenu()), (std::vector<std::string>{"— Как на экране", "DELL U2720Q"}));
  EXPECT_EQ(pair->chips().size(), 2u);
  EXPECT_EQ(model.groups()[1].members.size(), 2u);
}

TEST_F(DisplayGroupViews, TheNameSwitchesAndRemovalGoStraightToTheModel) {
  auto section = placed(new DisplayGroupsSection(&model), 520);
  EXPECT_TRUE(section->blocks().empty());
  QTest::mouseClick(section->addButton(), Qt::LeftButton);
  ASSERT_EQ(section->blocks().size(), 1u);
  auto* block = section->blocks()[0];
  EXPECT_EQ(block->nameField()->text(), "Группа 1");
  EXPECT_EQ(block->nameField()->placeholderText(), "Название группы");
  EXPECT_EQ(block->nameField()->maximumWidth(), DisplayGroupsSection::nameFieldWidth);

  block->nameField()->setFocus();
  block->nameField()->selectAll();
  // The model's name changes with the typing, without Enter or a loss of focus. Had the field been
  // filled again from the model, the cursor could have moved.
  type(block->nameField(), QStringLiteral("Стол"));
  EXPECT_EQ(model.groups()[0].name, "Стол");
  EXPECT_EQ(block->nameField()->cursorPosition(), 4);  // the field is not rewritten under the cursor
  block->nameField()->selectAll();
  QTest::keyClick(block->nameField(), Qt::Key_Backspace);
  // An empty name is kept as it is; the default name does not come back.
  EXPECT_EQ(model.groups()[0].name, "");

  QTest::mouseClick(block->brightnessSwitch(), Qt::LeftButton);
  EXPECT_TRUE(model.groups()[0].syncsBrightness);
  EXPECT_FALSE(model.groups()[0].syncsColor);
  QTest::mouseClick(block->colorSwitch(), Qt::LeftButton);
  EXPECT_TRUE(model.groups()[0].syncsColor);
  // The change comes from the model this time, and the switch has to follow it as well.
  model.update(model.groups()[0].id, [](DisplayGroup& group) { group.syncsBrightness = false; });
  EXPECT_FALSE(block->brightnessSwitch()->isChecked());

  // The group's block goes away with the group, so the block pointer must not be used after this
  // click.
  QTest::mouseClick(block->removeButton(), Qt::LeftButton);
  EXPECT_TRUE(model.groups().empty());
  EXPECT_TRUE(section->blocks().empty());
}

TEST_F(DisplayGroupViews, TheDisplayMenuMarksTheGroupsOfItsDisplayAndMakesNewOnesHoldingIt) {
  DisplayGroupMenu menu(&model, 3);
  // The menu is never opened here, so the tests call fill() to build its entries from the current
  // groups.
  menu.fill();
  // With no groups there is neither a list nor a separator, just the entry that makes one.
  EXPECT_EQ(texts(*menu.menu()), std::vector<std::string>{"Новая группа"});
  EXPECT_EQ(menu.button()->text(), "Группа");
  EXPECT_EQ(menu.button()->symbol(), "square.stack.3d.up");

  menu.menu()->actions().back()->trigger();
  ASSERT_EQ(model.groups().size(), 1u);
  EXPECT_EQ(model.groups()[0].name, "Группа 1");
  EXPECT_EQ(model.groups()[0].members, std::vector<std::string>{"7789-23305-1"});

  model.add();
  menu.fill();
  // The groups come first and "Новая группа" stays last, which is why the test reaches it with
  // back().
  EXPECT_EQ(texts(*menu.menu()), (std::vector<std::string>{"Группа 1", "Группа 2", "— ", "Новая группа"}));
  EXPECT_TRUE(menu.menu()->actions()[0]->isChecked());
  EXPECT_FALSE(menu.menu()->actions()[1]->isChecked());
  // Choosing a group toggles membership: display 3 is added to the second group here and taken out
  // of the first one below.
  menu.menu()->actions()[1]->trigger();
  EXPECT_EQ(model.groups()[1].members, std::vector<std::string>{"7789-23305-1"});
  menu.menu()->actions()[0]->trigger();
  EXPECT_TRUE(model.groups()[0].members.empty());

  // Another page's display.
  menu.setDisplay(1);
  menu.fill();
  // The second group holds only display 3, so after the switch to display 1 its mark must be gone.
  EXPECT_FALSE(menu.menu()->actions()[1]->isChecked());
}

TEST_F(DisplayGroupViews, Renders) {
  auto empty = placed(new DisplayGroupsSection(&model), 520);
  testing::renderViews(*empty, "display-groups-section-empty");

  model.add(1);
  model.setMember(true, 2, model.groups()[0].id);
  model.update(model.groups()[0].id, [](DisplayGroup& group) {
    group.name = "Рабочий стол";
    group.syncsBrightness = true;
  });
  // This group has one member, so the picture shows a block that can align beside one that cannot.
  model.add(3);
  auto two = placed(new DisplayGroupsSection(&model), 520);
  testing::renderViews(*two, "display-groups-section-two");

  DisplayGroupMenu menu(&model, 2);
  menu.fill();
  testing::renderViews(menu, "display-group-menu-button");
  // The menu has not been popped up, so it is sized to its entries by hand before rendering.
  menu.menu()->adjustSize();
  testing::renderViews(*menu.menu(), "display-group-menu");
}

}  // namespace
}  // namespace tarnivox

// The row switch a settings row carries, and the hint a page shows in place of an empty list.
#include <QAccessible>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "Shared/Controls/EmptyHint.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Controls/RowSwitch.hpp"
#include "Shared/Style/PageStyle.hpp"
#include "Shared/Style/TilePalette.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

// The writer appends to a list, which tells a user's click from a value shown by the page. If
// setOn called the writer, the list would already hold true and false before the first click.
TEST(RowSwitch, OnlyAClickWritesAndShowingAValueWritesNothingBack) {
  std::vector<bool> written;
  RowSwitch control("Команда tvx", [&](bool isOn) { written.push_back(isOn); });
  // Nothing lays the switch out here, so it takes its size hint as its size; the clicks below aim
  // at the centre of that rectangle.
  control.resize(control.sizeHint());
  control.setOn(true);
  control.setOn(false);
  EXPECT_TRUE(written.empty());
  QTest::mouseClick(&control, Qt::LeftButton, {}, control.rect().center());
  EXPECT_EQ(written, std::vector<bool>{true});
  EXPECT_TRUE(control.isOn());
  control.setOn(false);  // the model refused: the page shows its value again
  // The switch shows off again after setOn(false), so this click asks for true a second time. Had
  // it toggled a state kept from the first click, the list would end in false.
  QTest::mouseClick(&control, Qt::LeftButton, {}, control.rect().center());
  EXPECT_EQ(written, (std::vector<bool>{true, true}));
}

TEST(RowSwitch, IsNamedByItsTitleWithoutDrawingItAndIsASizeUpFromThePanelSwitch) {
  RowSwitch control("Уведомления для других приложений", nullptr);
  control.setOn(true);
  EXPECT_TRUE(control.findChildren<QLabel*>().isEmpty());
  auto* accessible = QAccessible::queryAccessibleInterface(&control);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Name), "Уведомления для других приложений");
  EXPECT_TRUE(accessible->state().checked);
  EXPECT_EQ(accessible->role(), QAccessible::CheckBox);  // "check box" on AT-SPI
  EXPECT_EQ(control.sizeHint(), QSize(int(RowSwitch::trackWidth), int(RowSwitch::trackHeight)));
  EXPECT_GT(control.sizeHint().width(), PanelSwitch("mini").sizeHint().width());
  // Clicking without a writer is harmless.
  control.resize(control.sizeHint());
  // The switch was turned on above and has nullptr for a writer; the click still flips what it
  // shows, from on to off.
  QTest::mouseClick(&control, Qt::LeftButton, {}, control.rect().center());
  EXPECT_FALSE(control.isOn());
}

TEST(RowSwitch, RendersOnAndOffInARow) {
  RowGroup group;
  for (const bool on : {true, false}) {
    auto* control = new RowSwitch(on ? "Включено" : "Выключено", nullptr);
    control->setOn(on);
    group.addRow(new SettingRow(on ? "Включено" : "Выключено", QStringLiteral("Подпись строки"), std::string("terminal"),
                                TilePalette::tileGray(), control));
  }
  group.resize(420, group.sizeHint().height());
  testing::renderViews(group, "row-switch");
}

TEST(EmptyHint, StacksTitleTextAndItalicExampleOnAFilledCard) {
  EmptyHint hint("Пресетов пока нет", "«Новый пресет» › «Из текущих настроек» запомнит, как экраны настроены сейчас.",
                 "Например: «Работа» — LG 1440p, яркость 70%");
  // The text wraps, so its height depends on the width: the card needs its final size before the
  // positions below are read.
  testing::fitToWidth(hint, 460);
  const auto image = testing::renderViews(hint, "empty-hint");
  EXPECT_TRUE(hint.example()->font().italic());
  EXPECT_FALSE(hint.text()->font().italic());
  EXPECT_EQ(hint.title()->x(), EmptyHint::padding);
  EXPECT_EQ(hint.title()->y(), EmptyHint::padding);
  // QRect::bottom() is the last row inside the rectangle, top + height - 1, so 1 is added to reach
  // the first row below it. A title at y 10 that is 20 high has its bottom at 29, and the text
  // starts at 30 plus the spacing.
  EXPECT_EQ(hint.text()->y(), hint.title()->geometry().bottom() + 1 + EmptyHint::spacing);
  EXPECT_EQ(hint.example()->y(), hint.text()->geometry().bottom() + 1 + EmptyHint::spacing);
  EXPECT_TRUE(hint.text()->wordWrap());
  // The card's fill, and nothing at its rounded corner.
  EXPECT_NE(testing::pixelAt(image, hint.width() / 2, 4), testing::pixelAt(image, 0.5, 0.5));
  EXPECT_EQ(testing::pixelAt(image, 0.5, 0.5), hint.palette().color(QPalette::Window));
}

}  // namespace
}  // namespace tarnivox

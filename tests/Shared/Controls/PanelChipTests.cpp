/*
 * Checks chips and disclosure controls, the chips mostly by their pixels: a widget is rendered to
 * an image, a point inside the capsule but beside the label is sampled, and its colour is compared
 * with one blended from the Panel colours. Chip and group tests share a fixture whose virtual
 * clock drives the animations, so a test can stop halfway through a change or step past its end.
 * Clicks and hover are sent as events to the widgets themselves, and the accessibility test reads
 * the chip as a screen reader would.
 */
#include "Shared/Controls/PanelChip.hpp"

#include <chrono>

#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <QAccessible>

#include "Shared/Controls/PanelDisclosureButton.hpp"
#include "Shared/Controls/PanelDisclosureGroup.hpp"
#include "Shared/Style/Panel.hpp"
#include "Support/ViewTesting.hpp"

#include <QLabel>

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::pixelAt;

// Colour channels within a few steps of each other (antialiasing, rounding of alpha).
void expectNear(const QColor& actual, const QColor& expected, int tolerance = 6) {
  EXPECT_NEAR(actual.red(), expected.red(), tolerance) << actual.name().toStdString();
  EXPECT_NEAR(actual.green(), expected.green(), tolerance) << actual.name().toStdString();
  EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << actual.name().toStdString();
}

// Lays a translucent colour on another: QColor(top.rgb()) drops the alpha, which is handed to
// blend as the share instead, so that it counts once.
QColor over(const QColor& top, const QColor& below) { return Panel::blend(below, QColor(top.rgb()), top.alphaF()); }

class PanelChipTest : public ::testing::Test {
 protected:
  // Must stay above animations, which is built from it: members are constructed in this order and
  // destroyed in reverse.
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
};

TEST_F(PanelChipTest, RendersPlainSelectedHotAndDisabledChips) {
  QWidget row;
  auto* layout = new QHBoxLayout(&row);
  layout->setContentsMargins(8, 8, 8, 8);
  auto* plain = new PanelChip("Обычный", PanelChip::Kind::plain);
  auto* selected = new PanelChip("Выбран", PanelChip::Kind::selected);
  auto* hot = new PanelChip("Ярче", PanelChip::Kind::hot);
  auto* disabled = new PanelChip("Недоступен");
  disabled->setEnabled(false);
  for (auto* chip : {plain, selected, hot, disabled}) layout->addWidget(chip);
  row.resize(row.sizeHint());
  const QImage image = testing::renderViews(row, "chips");

  const QColor window = testing::lightPalette().color(QPalette::Window);
  // Sample the capsule's left end, inside it but left of the label.
  const auto sample = [&](PanelChip* chip) { return pixelAt(image, chip->x() + 5, chip->y() + chip->height() / 2.0); };
  expectNear(sample(plain), over(Panel::chip.resolved(Panel::Appearance::light), window));
  expectNear(sample(selected), Panel::accent());
  expectNear(sample(hot), QColor::fromRgbF(1, 0.75f, 0.38f), 12);
  // Disabled: the plain capsule at 0.45 over the window.
  expectNear(sample(disabled), Panel::blend(window, over(Panel::chip.resolved(Panel::Appearance::light), window), 0.45));
  EXPECT_EQ(plain->height(), 24);
}

TEST_F(PanelChipTest, ALongLabelStaysOnOneLine) {
  PanelChip chip("Очень длинная подпись кнопки, которая не помещается в строку");
  EXPECT_EQ(chip.sizeHint().height(), 24);
  chip.resize(80, 24);
  const QImage image = testing::renderViews(chip, "chip-elided");
  // The image has two pixels to a point, so 48 is still one 24-point line, even at a width of 80.
  EXPECT_EQ(image.height(), 48);
}

TEST_F(PanelChipTest, KindChangeCrossFadesWithTheSpring) {
  PanelChip chip("Выбор");
  chip.resize(chip.sizeHint());
  const auto leftEnd = [&] { return pixelAt(testing::renderWidget(chip, 1), 5, 12); };
  const QColor before = leftEnd();
  chip.setKind(PanelChip::Kind::selected);
  clock.advance(50ms);
  const QColor midway = leftEnd();
  clock.advance(500ms);
  const QColor after = leftEnd();
  expectNear(after, Panel::accent());
  EXPECT_NE(midway.rgb(), before.rgb());
  EXPECT_NE(midway.rgb(), after.rgb());
}

TEST_F(PanelChipTest, DisabledChipShowsNoHoverAndKeepsTheDefaultPointer) {
  PanelChip chip("Выбор", PanelChip::Kind::selected);
  chip.resize(chip.sizeHint());
  EXPECT_EQ(chip.cursor().shape(), Qt::PointingHandCursor);
  // The enter event is sent by hand, as no pointer is moved over the chip; the 200 ms then give
  // the hover layer time to appear.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(&chip, &enter);
  clock.advance(200ms);
  const QColor hovered = pixelAt(testing::renderWidget(chip, 1), 5, 12);
  EXPECT_NE(hovered.rgb(), Panel::accent().rgb());  // the 0.08 layer darkens the accent a little
  // No leave event is sent, so disabling alone has to drop the hover: the colour expected below is
  // the bare accent at 0.45 over the window.
  chip.setEnabled(false);
  EXPECT_EQ(chip.cursor().shape(), Qt::ArrowCursor);
  const QColor window = testing::lightPalette().color(QPalette::Window);
  expectNear(pixelAt(testing::renderWidget(chip, 1), 5, 12), Panel::blend(window, Panel::accent(), 0.45));
}

TEST_F(PanelChipTest, PressedChipIsDrawnAtSevenTenthsAndClicksOnRelease) {
  PanelChip chip("Выбор", PanelChip::Kind::selected);
  chip.resize(chip.sizeHint());
  // show() makes the chip visible to Qt, so that it takes mouse events, while this attribute keeps
  // it off the screen.
  chip.setAttribute(Qt::WA_DontShowOnScreen);
  chip.show();
  int clicks = 0;
  QObject::connect(&chip, &QAbstractButton::clicked, [&] { ++clicks; });
  // The button stays down while the chip is rendered, which is what shows the 0.7; the release at
  // the same point, inside the chip, makes the click.
  QTest::mousePress(&chip, Qt::LeftButton, {}, QPoint(20, 12));
  const QColor window = testing::lightPalette().color(QPalette::Window);
  expectNear(pixelAt(testing::renderWidget(chip, 1), 5, 12), Panel::blend(window, Panel::accent(), 0.7), 10);
  QTest::mouseRelease(&chip, Qt::LeftButton, {}, QPoint(20, 12));
  EXPECT_EQ(clicks, 1);
}

TEST(PanelDisclosureButton, TogglesAndNamesWhatAClickWillDo) {
  PanelDisclosureButton button;
  EXPECT_EQ(button.size(), QSize(22, 24));
  EXPECT_EQ(button.toolTip(), "Подробнее");
  EXPECT_EQ(button.accessibleName(), "Подробнее");
  bool reported = false;
  QObject::connect(&button, &PanelDisclosureButton::expandedChanged, [&](bool expanded) { reported = expanded; });
  button.click();
  EXPECT_TRUE(button.isExpanded());
  EXPECT_TRUE(reported);
  EXPECT_EQ(button.toolTip(), "Свернуть");
  testing::renderViews(button, "disclosure-button-expanded");
}

class PanelDisclosureGroupTest : public PanelChipTest {};

TEST_F(PanelDisclosureGroupTest, AClickAnywhereOnTheLabelRowOpensAndClosesTheSection) {
  auto* inner = new PanelDisclosureGroup(new QLabel("Вложенный раздел"), new QLabel("Глубже"));
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new QLabel("Содержимое раздела"));
  column->addWidget(inner);
  PanelDisclosureGroup group(new QLabel("Раздел"), content);
  group.resize(260, group.sizeHint().height());
  group.setAttribute(Qt::WA_DontShowOnScreen);
  group.show();
  const int closedHeight = group.heightForWidth(260);

  // Far right of the row, past the end of the label's text.
  QTest::mouseClick(&group, Qt::LeftButton, {}, QPoint(250, group.labelRow().center().y()));
  EXPECT_TRUE(group.isExpanded());
  // 20 ms in, the height must lie strictly between closed and open, which shows that it grows over
  // time instead of jumping.
  clock.advance(20ms);
  const int opening = group.heightForWidth(260);
  clock.advance(500ms);
  const int open = group.heightForWidth(260);
  EXPECT_GT(opening, closedHeight);
  EXPECT_LT(opening, open);
  EXPECT_TRUE(content->isVisible());

  // No layout holds the group, so the test gives it the height it asks for. The nested row gets
  // its place from this, before labelRow() is used to aim the click.
  group.resize(260, open);
  QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(200, inner->labelRow().center().y()));
  clock.advance(500ms);
  EXPECT_TRUE(inner->isExpanded());
  group.resize(260, group.heightForWidth(260));
  testing::renderViews(group, "disclosure-group-open");

  // The nested group is still open here, yet closing the outer one must bring back exactly the
  // height it had at first.
  QTest::mouseClick(&group, Qt::LeftButton, {}, QPoint(5, 5));
  clock.advance(500ms);
  EXPECT_FALSE(group.isExpanded());
  EXPECT_EQ(group.heightForWidth(260), closedHeight);
  EXPECT_FALSE(content->isVisible());
}

}  // namespace
}  // namespace tarnivox

namespace tarnivox {
namespace {

TEST(PanelChipAccessibility, AChipIsANamedButtonSelectedWhileOfTheSelectedKindThatCanBePressed) {
  PanelChip chip(QStringLiteral("Применить"));
  int presses = 0;
  QObject::connect(&chip, &PanelChip::clicked, [&] { ++presses; });
  // Queried once and kept: the checks after setKind and setAccessibleName read the same interface,
  // so its answers must follow the chip and not be fixed when it is made.
  auto* accessible = QAccessible::queryAccessibleInterface(&chip);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::Button);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Применить"));
  EXPECT_TRUE(accessible->state().selectable);
  EXPECT_FALSE(accessible->state().selected);
  chip.setKind(PanelChip::Kind::selected);
  EXPECT_TRUE(accessible->state().selected);
  chip.setAccessibleName(QStringLiteral("Пресет «Тихо»"));
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Пресет «Тихо»"));
  auto* actions = accessible->actionInterface();
  ASSERT_NE(actions, nullptr);
  // Pressing through the accessibility interface has to send the same clicked signal as a mouse
  // click.
  actions->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace tarnivox

/*
 * Checks when the keyboard's focus ring appears and around which control. The fixture leaves the
 * focus on an active window itself; the tests then move it with keys or with setFocus and a chosen
 * reason, and look at FocusRing::shown() or at pixels rendered beside a control. The reason
 * decides the outcome: Tab brings a ring, the mouse takes it away, and a closing popup restores it
 * only to the control that had it.
 */
#include "Shared/Controls/FocusRing.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Style/Panel.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using testing::pixelAt;

// A row of three controls in a window that has the keyboard.
class FocusRingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before each test, so install() has to bear repeated calls when the tests share a
    // process.
    FocusRing::install();
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    // Adding the controls makes them children of `window`, which then deletes them. Their order
    // here is also the order in which Tab visits them.
    row->addWidget(chip);
    row->addWidget(toggle);
    row->addWidget(symbol);
    // Set by hand so that Tab stops at these two; the symbol button has to be reachable with its
    // own default policy.
    chip->setFocusPolicy(Qt::StrongFocus);
    toggle->setFocusPolicy(Qt::StrongFocus);
    window.setPalette(testing::lightPalette());
    window.show();  // on the offscreen platform, where it can take the keyboard
    QApplication::setActiveWindow(&window);
    // Focus moves only within an active window. A failed assertion here makes gtest skip the
    // test's body.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Activation hands the first control the focus; the tests start from none.
    window.setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), &window);
  }

  // The ring's colour just outside the control's left edge, half-way down, in the window's render.
  QColor ringBeside(QWidget& control, testing::RenderAppearance appearance = testing::RenderAppearance::light) {
    // The whole window is rendered because the ring lies outside the control's rectangle. The
    // sample is taken past the gap and half the thickness, in the middle of the ring's stroke.
    const QImage image = testing::renderWidget(window, 2, appearance);
    const QPoint edge = control.mapTo(&window, QPoint(0, control.height() / 2));
    return pixelAt(image, edge.x() - FocusRing::gap - FocusRing::thickness / 2, edge.y());
  }
  // Compares the hue, so blending may change the lightness. The saturation floor rejects greys,
  // which have no hue to speak of.
  static bool isAccent(const QColor& colour) {
    return std::abs(colour.hsvHueF() - Panel::accent().hsvHueF()) < 0.03 && colour.hsvSaturationF() > 0.3;
  }

  QWidget window;
  PanelChip* chip = new PanelChip(QStringLiteral("Пресеты"));
  PanelSwitch* toggle = new PanelSwitch(QStringLiteral("Включено"));
  SymbolButton* symbol = new SymbolButton(QStringLiteral("ellipsis.circle"), QStringLiteral("Ещё…"), 14, QFont::Normal);
};

TEST_F(FocusRingTest, TabRingsEachControlInTurnInBothAppearances) {
  for (QWidget* control : std::vector<QWidget*>{chip, toggle, symbol}) {
    // Sent to whatever has the focus: the window at first, then the control ringed in the round
    // before.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), control);
    ASSERT_NE(FocusRing::shown(), nullptr);
    EXPECT_EQ(FocusRing::shown()->target(), control);
    for (const auto appearance : {testing::RenderAppearance::light, testing::RenderAppearance::dark}) {
      const QColor ring = ringBeside(*control, appearance);
      EXPECT_TRUE(isAccent(ring)) << control->accessibleName().toStdString() << ": " << ring.name().toStdString();
    }
  }
  testing::renderViews(window, "focus-ring-symbol");
  QTest::keyClick(symbol, Qt::Key_Backtab);
  EXPECT_EQ(FocusRing::shown()->target(), toggle);
  testing::renderViews(window, "focus-ring-switch");
}

TEST_F(FocusRingTest, AClickMovesTheFocusWithoutARing) {
  // The chip gets a ring first, so that the mouse focus has one to remove.
  chip->setFocus(Qt::TabFocusReason);
  ASSERT_NE(FocusRing::shown(), nullptr);
  toggle->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(FocusRing::shown(), nullptr);
  EXPECT_FALSE(isAccent(ringBeside(*toggle)));
  EXPECT_FALSE(isAccent(ringBeside(*chip)));
}

TEST_F(FocusRingTest, TheRingComesBackWithTheFocusToItsControlOnly) {
  chip->setFocus(Qt::TabFocusReason);
  toggle->setFocus(Qt::PopupFocusReason);  // another control after a menu closed: no ring
  EXPECT_EQ(FocusRing::shown(), nullptr);
  chip->setFocus(Qt::MouseFocusReason);
  // The mouse gave the chip the focus without a ring, so there is none for the window's activation
  // to bring back.
  toggle->setFocus(Qt::ActiveWindowFocusReason);
  EXPECT_EQ(FocusRing::shown(), nullptr);
  chip->setFocus(Qt::BacktabFocusReason);
  ASSERT_NE(FocusRing::shown(), nullptr);
  // Hides the ring, but its control is still remembered: the popup reason below brings it back.
  chip->clearFocus();
  EXPECT_EQ(FocusRing::shown(), nullptr);
  chip->setFocus(Qt::PopupFocusReason);  // back from a menu it opened
  ASSERT_NE(FocusRing::shown(), nullptr);
  EXPECT_EQ(FocusRing::shown()->target(), chip);
}

}  // namespace
}  // namespace tarnivox

/*
 * Drives a confirmation banner and checks its two answers, its countdown text and the geometry of
 * its row. The fixture counts both callbacks, `banner` builds a sized and shown banner wired to
 * those counters, and the tests then press keys, click, or measure and render. Seconds pass only
 * when a test advances the virtual clock. The callbacks capture the fixture, so a banner must not
 * outlive the test that made it.
 */
#include "Shared/Controls/ConfirmChange.hpp"

#include <chrono>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "Shared/Controls/NumericText.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Style/Panel.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::pixelAt;

class ConfirmChangeTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  // Built from `clock`, so it has to stay declared after it: members are destroyed in reverse, and
  // the scoped clock goes while the one it refers to still exists.
  testing::ScopedAnimationClock animations{clock};
  // Both counters start at 0 in each test, because gtest builds a new fixture object for every
  // test.
  int kept = 0;
  int reverted = 0;

  std::unique_ptr<ConfirmChange> banner(int secondsLeft, const QString& title = QStringLiteral("Оставить этот масштаб?"),
                                        int width = 420) {
    auto made = std::make_unique<ConfirmChange>(title, secondsLeft, [this] { ++kept; }, [this] { ++reverted; });
    // The height follows the width where the layout can tell it, as with a wrapping title. A
    // result of zero or less means it has no such height, and the size hint stands in.
    made->resize(width, made->heightForWidth(width) > 0 ? made->heightForWidth(width) : made->sizeHint().height());
    // Has to come before show(): the banner then counts as visible and is laid out, but no window
    // appears on the screen.
    made->setAttribute(Qt::WA_DontShowOnScreen);
    made->show();
    return made;
  }
};

TEST_F(ConfirmChangeTest, ReturnKeepsOnceAndNeverReverts) {
  auto shown = banner(15);
  // A banner kept off the screen gets no activation from the window system, so it is made the
  // active window by hand; keyboard focus inside it depends on that.
  QApplication::setActiveWindow(shown.get());
  QTest::keyClick(shown.get(), Qt::Key_Return);
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(reverted, 0);
  // Return is the default answer wherever the focus is, "Вернуть" included.
  shown->revertButton()->setFocus();
  // Return and the keypad's Enter are separate key codes, so both are sent while the reverting
  // button has the focus. With the first press that makes 1 + 2 = 3.
  QTest::keyClick(shown->revertButton(), Qt::Key_Return);
  QTest::keyClick(shown->revertButton(), Qt::Key_Enter);
  EXPECT_EQ(kept, 3);
  EXPECT_EQ(reverted, 0);
}

TEST_F(ConfirmChangeTest, EachButtonCallsItsOwnAnswerOncePerClick) {
  auto shown = banner(15);
  QTest::mouseClick(shown->revertButton(), Qt::LeftButton);
  EXPECT_EQ(reverted, 1);
  EXPECT_EQ(kept, 0);
  // Two clicks, two calls: the banner does not lock itself after an answer, so taking it down is
  // up to its owner.
  QTest::mouseClick(shown->keepButton(), Qt::LeftButton);
  QTest::mouseClick(shown->keepButton(), Qt::LeftButton);
  EXPECT_EQ(kept, 2);
  EXPECT_EQ(reverted, 1);
  EXPECT_EQ(shown->keepButton()->kind(), PanelChip::Kind::selected);
  EXPECT_EQ(shown->revertButton()->kind(), PanelChip::Kind::plain);
}

TEST_F(ConfirmChangeTest, ZeroSecondsIsShownAsItIsAndTheBannerCallsNothingByItself) {
  auto shown = banner(0);
  EXPECT_EQ(shown->countdownText(), "Вернётся через 0 с");
  EXPECT_EQ(shown->seconds()->text(), "0");
  // A whole minute passes with zero seconds left. A timer of the banner's own on this clock would
  // have moved one of the counters or hidden it.
  clock.advance(60s);
  QCoreApplication::processEvents();
  EXPECT_EQ(kept, 0);
  EXPECT_EQ(reverted, 0);
  EXPECT_TRUE(shown->isVisible());
}

TEST_F(ConfirmChangeTest, TheCountdownChangesInPlaceAtASteadyWidth) {
  auto shown = banner(15);
  EXPECT_EQ(shown->countdownText(), "Вернётся через 15 с");
  // Measured at 15 and compared down to 10, so the number keeps two digits and only the digits'
  // own widths could shift the label.
  const int width = shown->seconds()->sizeHint().width();
  const QPoint where = shown->seconds()->pos();
  for (int left = 14; left >= 10; --left) {
    // The remaining time comes from the caller, not from the clock. The second that follows gives
    // an animation of the change time to run before the label is measured.
    shown->setSecondsLeft(left);
    clock.advance(1s);
    EXPECT_EQ(shown->countdownText(), QStringLiteral("Вернётся через %1 с").arg(left));
    EXPECT_EQ(shown->seconds()->sizeHint().width(), width) << left;  // digits of one width
    EXPECT_EQ(shown->seconds()->pos(), where);
  }
  EXPECT_EQ(shown->secondsLeft(), 10);
}

TEST_F(ConfirmChangeTest, ALongTitleStaysInItsColumnAndTheButtonsAtTheTrailingEnd) {
  auto shown = banner(15,
                      QStringLiteral("Оставить новый формат сигнала для этого монитора? Если изображения нет, "
                                     "ничего не нажимайте"),
                      420);
  const QRect keep = shown->keepButton()->geometry();
  const QRect revert = shown->revertButton()->geometry();
  // QRect::right() is left + width - 1, so one is added here and below to get the real edge.
  EXPECT_EQ(keep.right() + 1, shown->width() - ConfirmChange::padding);
  EXPECT_EQ(revert.right() + 1 + ConfirmChange::spacing, keep.left());
  const QRect title = shown->titleLabel()->geometry();
  // The title wraps within its column, at least the flexible space and two spacings before the buttons.
  EXPECT_LE(title.right() + 1 + ConfirmChange::flexibleMinimum + 2 * ConfirmChange::spacing, revert.left());
  // Taller than one line of its font means that the title did wrap.
  EXPECT_GT(title.height(), shown->titleLabel()->fontMetrics().height());
  EXPECT_GE(title.left(), ConfirmChange::padding + ConfirmChange::symbolBox + ConfirmChange::spacing);
  testing::renderViews(*shown, "confirm-change-long-title");
}

TEST_F(ConfirmChangeTest, RendersAtFifteenSeconds) {
  auto shown = banner(15, QStringLiteral("Оставить этот масштаб?"), 440);
  const QImage image = testing::renderViews(*shown, "confirm-change");
  const QColor window = testing::lightPalette().color(QPalette::Window);
  // The tinted rounded background: accent at 0.1 over the window, the corner itself left out.
  const QColor tint = Panel::blend(window, Panel::accent(), 0.1);
  // Taken close to the left edge but half-way down, where the rounding of the corners no longer
  // reaches.
  const QColor inside = pixelAt(image, 3, shown->height() / 2.0);
  EXPECT_NEAR(inside.red(), tint.red(), 3);
  EXPECT_NEAR(inside.blue(), tint.blue(), 3);
  EXPECT_NEAR(pixelAt(image, 0.5, 0.5).red(), window.red(), 3);
  // The symbol, in the accent colour, vertically centred in the row.
  const QRectF symbol = shown->symbolRect();
  EXPECT_EQ(symbol.left(), ConfirmChange::padding);
  EXPECT_NEAR(symbol.center().y(), shown->height() / 2.0, 0.5);
  int accent = 0;
  // Counts samples half a point apart that are strongly blue with little red. The faint tint
  // behind the symbol keeps too much red to be counted, so a missing symbol would leave the count
  // near zero.
  for (double y = symbol.top(); y < symbol.bottom(); y += 0.5) {
    for (double x = symbol.left(); x < symbol.right(); x += 0.5) {
      const QColor c = pixelAt(image, x, y);
      if (c.blue() > 200 && c.red() < 150) ++accent;
    }
  }
  EXPECT_GT(accent, 10);
  // Both buttons sit on the row's vertical centre.
  EXPECT_NEAR(QRectF(shown->keepButton()->geometry()).center().y(), shown->height() / 2.0, 0.5);
  EXPECT_NEAR(QRectF(shown->revertButton()->geometry()).center().y(), shown->height() / 2.0, 0.5);
  EXPECT_EQ(shown->titleLabel()->height(), shown->titleLabel()->fontMetrics().height());  // one line
  // The row is as high as the taller of the button and the text column, plus the padding above and
  // below. The number's parent widget is measured because it stands for the whole second line, not
  // just the digits.
  EXPECT_EQ(shown->height(), ConfirmChange::padding * 2 + std::max(shown->keepButton()->height(),
                                                                   shown->titleLabel()->height() +
                                                                       ConfirmChange::lineSpacing +
                                                                       shown->seconds()->parentWidget()->height()));
}

}  // namespace
}  // namespace tarnivox

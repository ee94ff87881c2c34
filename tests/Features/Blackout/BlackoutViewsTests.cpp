/*
 * Shows the blackout chip and the countdown line over a real BlackoutModel and checks that they
 * follow it. Clicks go from the widgets into the model, and its changes come back as the chip's
 * name, help and kind and as the line's text. Model and animations run on one virtual clock, so a
 * test decides how far both have got before it compares text or renders a picture.
 */
#include <chrono>

#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/Blackout/BlackoutChip.hpp"
#include "Features/Blackout/BlackoutCountdown.hpp"
#include "Features/Blackout/BlackoutModel.hpp"
#include "Shared/Controls/NumericText.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Support/Doubles/FakeBlackoutService.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::FakeBlackoutService;

// The help expected when a press would start a countdown; in the other states the help is just the
// chip's name.
const QString longHelp =
    "Экран станет чёрным, но не выключится — для звонков и презентаций. Вернуть — любая клавиша или эта же кнопка";

class BlackoutViewsTest : public ::testing::Test {
 protected:
  FakeBlackoutService service{{1, 2}};
  VirtualClock clock;
  // Built on the same clock as the model, so one advance moves the countdown and the animations
  // together.
  testing::ScopedAnimationClock animations{clock};
  BlackoutModel model{service, clock};

  // A click where the user would click: the window is laid out and shown first.
  static void press(PanelChip* chip) {
    chip->window()->show();
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
  }
  // The card's height for its width as it is now.
  static void fit(QWidget& widget) {
    const int height = widget.heightForWidth(320);
    // heightForWidth gives -1 for a widget whose height doesn't depend on its width; the size hint
    // stands in then.
    widget.resize(320, height > 0 ? height : widget.sizeHint().height());
  }

  // A display's chip above its countdown line, as a display card shows them.
  struct Card {
    // Owns the whole card: the layout makes the chip and the line its children, so the two raw
    // pointers below are valid only as long as this widget lives.
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    BlackoutChip* chip;
    BlackoutCountdown* countdown;
  };
  // The model may be null, and both widgets are still created then.
  Card card(DisplayID display, BlackoutModel* blackout) {
    Card made;
    made.chip = new BlackoutChip(display, blackout);
    made.countdown = new BlackoutCountdown(display, blackout);
    auto* column = new QVBoxLayout(made.widget.get());
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(made.chip, 0, Qt::AlignLeft);
    column->addWidget(made.countdown);
    fit(*made.widget);
    return made;
  }
};

TEST_F(BlackoutViewsTest, TheChipNamesWhatAPressWillDo) {
  BlackoutChip chip(1, &model);
  EXPECT_EQ(chip.chip()->symbol(), BlackoutChip::symbol);
  EXPECT_TRUE(Symbols::has(BlackoutChip::symbol));
  struct Case {
    const char* state;
    // Brings the model into the state under test, starting from nothing covered and nothing
    // counting.
    std::function<void()> arrange;
    QString title;
    QString help;
    PanelChip::Kind kind;
  };
  const std::vector<Case> cases{
      {"idle", [] {}, "Погасить экран", longHelp, PanelChip::Kind::plain},
      {"counting", [&] { model.request(1); }, "Не гасить экран", "Не гасить экран", PanelChip::Kind::hot},
      {"other counting", [&] { model.request(2); }, "Погасить экран", longHelp, PanelChip::Kind::plain},
      {"covered", [&] { model.set(true, 1); }, "Вернуть экран", "Вернуть экран", PanelChip::Kind::selected},
      {"covered and counting",
       [&] {
         // The order matters: a request on a display that is already covered would uncover it.
         // With both states present, covered wins over counting, so the chip offers to bring the
         // screen back.
         model.request(1);
         model.set(true, 1);
       },
       "Вернуть экран", "Вернуть экран", PanelChip::Kind::selected},
  };
  for (const auto& [state, arrange, title, help, kind] : cases) {
    model.uncoverAll();
    arrange();
    EXPECT_EQ(chip.chip()->accessibleName(), title) << state;
    EXPECT_EQ(chip.chip()->toolTip(), help) << state;
    EXPECT_EQ(chip.chip()->kind(), kind) << state;
    // Only a covered display checks the chip; a running countdown makes it hot but leaves it
    // unchecked.
    EXPECT_EQ(chip.chip()->isChecked(), kind == PanelChip::Kind::selected) << state;
    EXPECT_TRUE(chip.chip()->text().isEmpty()) << state;  // icon only
  }
}

TEST_F(BlackoutViewsTest, PressingTheChipStartsCancelsOrEndsTheBlackout) {
  BlackoutChip chip(1, &model);
  model.request(2);
  press(chip.chip());  // the countdown moves here
  EXPECT_EQ(model.countdown(), (BlackoutModel::Countdown{1, 3}));
  press(chip.chip());  // and is cancelled
  EXPECT_EQ(model.countdown(), std::nullopt);
  clock.advance(5s);
  EXPECT_TRUE(model.covered().empty());

  // The same chip again from idle: this press starts a countdown, which runs its full three
  // seconds, and the next press ends the blackout without one.
  press(chip.chip());
  clock.advance(3s);
  EXPECT_TRUE(model.isOn(1));
  EXPECT_EQ(chip.chip()->kind(), PanelChip::Kind::selected);
  press(chip.chip());
  EXPECT_FALSE(model.isOn(1));
  EXPECT_EQ(chip.chip()->kind(), PanelChip::Kind::plain);
  EXPECT_FALSE(chip.chip()->isChecked());
}

TEST_F(BlackoutViewsTest, AKeyOnTheBlackWindowTurnsTheChipPlainAtOnce) {
  BlackoutChip chip(2, &model);
  model.set(true, 2);
  ASSERT_EQ(chip.chip()->kind(), PanelChip::Kind::selected);
  // The chip isn't touched: the key goes to the service, from there to the model, and the model's
  // change repaints the chip with no clock step in between.
  service.pressKey(2);
  EXPECT_EQ(chip.chip()->kind(), PanelChip::Kind::plain);
  EXPECT_EQ(chip.chip()->accessibleName(), "Погасить экран");
}

TEST_F(BlackoutViewsTest, TheCountdownLineCountsDownAndCancels) {
  auto one = card(1, &model);
  auto two = card(2, &model);
  EXPECT_FALSE(one.countdown->isShowingCountdown());
  testing::renderViews(*one.widget, "blackout-idle");

  two.chip->chip()->click();
  // The card is sized again before the checks, since a line that appears or goes changes the
  // height it needs.
  fit(*one.widget);
  EXPECT_FALSE(one.countdown->isShowingCountdown());  // another display's countdown
  EXPECT_TRUE(two.countdown->isShowingCountdown());
  EXPECT_EQ(one.chip->chip()->kind(), PanelChip::Kind::plain);

  // There is one countdown for all displays, so starting it here takes it away from the second
  // card.
  one.chip->chip()->click();
  EXPECT_FALSE(two.countdown->isShowingCountdown());
  // The first text is read before any time passes, then one after each second. The loop stops at
  // two, as a third second would black out the display and empty the line.
  std::vector<QString> warnings{one.countdown->warningText()};
  for (int second = 0; second < 2; ++second) {
    clock.advance(1s);
    warnings.push_back(one.countdown->warningText());
  }
  EXPECT_EQ(warnings, (std::vector<QString>{"Экран погаснет через 3 с", "Экран погаснет через 2 с",
                                            "Экран погаснет через 1 с"}));
  // That makes 2.5 s in all, so the countdown still has half a second to run when the picture is
  // taken and the cancel button is pressed.
  clock.advance(500ms);  // the number's roll
  fit(*one.widget);
  testing::renderViews(*one.widget, "blackout-counting");

  press(one.countdown->cancelButton());
  EXPECT_FALSE(one.countdown->isShowingCountdown());
  EXPECT_EQ(one.chip->chip()->kind(), PanelChip::Kind::plain);
  // Far longer than the half second that was left, so a countdown that was hidden but not
  // cancelled would black out the display.
  clock.advance(5s);
  EXPECT_FALSE(model.isOn(1));
}

TEST_F(BlackoutViewsTest, TheLineGoesAndTheChipTurnsSelectedWhenTheDisplayGoesBlack) {
  auto one = card(1, &model);
  one.chip->chip()->click();
  clock.advance(3s);
  EXPECT_FALSE(one.countdown->isShowingCountdown());
  // QString compares a null and an empty string as equal, so either passes.
  EXPECT_EQ(one.countdown->warningText(), QString());
  EXPECT_EQ(one.chip->chip()->kind(), PanelChip::Kind::selected);
  clock.advance(1s);  // the chip's change of look
  fit(*one.widget);
  testing::renderViews(*one.widget, "blackout-covered");
}

TEST_F(BlackoutViewsTest, NothingIsDrawnWithoutABlackoutModel) {
  auto none = card(1, nullptr);
  // Without a model the inner chip doesn't exist, so callers have to expect a null pointer here.
  EXPECT_EQ(none.chip->chip(), nullptr);
  EXPECT_FALSE(none.countdown->isShowingCountdown());
  none.widget->resize(120, 60);
  const QImage image = testing::renderWidget(*none.widget, 1);
  const QRgb window = testing::lightPalette().color(QPalette::Window).rgb();
  for (int y = 0; y < image.height(); ++y) {
    // An assertion, not an expectation: it leaves the test at the first wrong pixel and doesn't
    // report thousands of them.
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixel(x, y), window) << x << ", " << y;
  }
}

}  // namespace
}  // namespace tarnivox

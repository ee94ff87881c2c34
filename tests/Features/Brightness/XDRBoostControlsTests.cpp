/*
 * Drives the chip, the boost row and the maximum row of a display card with simulated mouse input
 * and checks them against one shared XDRBoostModel. A click or drag goes from a control to the
 * model, from there to the fake service, and comes back to the widgets as visibility, text and
 * slider values. System states such as a lock are set on the fake service before the action that
 * should meet them. Slides run on a virtual clock, so a test moves time forward by hand and fits
 * the card again before it measures or renders it.
 */
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QLayout>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "Shared/Controls/TransitionBox.hpp"
#include "Features/Brightness/XDRBoostChip.hpp"
#include "Features/Brightness/XDRBoostMaxRow.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/Brightness/XDRBoostRow.hpp"
#include "Shared/Controls/CapsuleSlider.hpp"
#include "Shared/Controls/NumericText.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Shared/Controls/TuneSlider.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "Support/ViewTesting.hpp"
#include "BrightnessTestDisplays.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::FakeDisplayRepository;
using testing::FakeXDRBoostService;

using brightness_test::panel;     // built-in, potential 16: maximum 5/3
using brightness_test::external;  // extended range, potential 4
using brightness_test::lifted;    // a gamma lift
using brightness_test::plain;     // no extended range
constexpr DisplayID flat = 5;      // built-in with potential 1.05: a maximum without span

const QString lockedText = QStringLiteral("Экстра-яркость выключена: сон или блокировка экрана");

// A display card's pieces: the chip above the row and the maximum row.
struct Card {
  // Owns the three pieces below through Qt parenthood, since adding them to its layout makes them
  // its children. The raw pointers stay good when a Card is moved, but not once the widget is
  // destroyed.
  std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
  XDRBoostChip* chip;
  XDRBoostRow* row;
  XDRBoostMaxRow* maxRow;
};

class XDRBoostControlsTest : public ::testing::Test {
 protected:
  XDRBoostControlsTest() {
    service.headroomMap = {{panel, {1, 16, true, false}},
                           {external, {1, 4, false, false}},
                           {lifted, {1, 1.5, false, true}},
                           {plain, {1, 1, false, false}},
                           {flat, {1, 1.05, true, false}}};
    // The model is a member with an initialiser, so it was built before this body filled the
    // headroom map. Without the reload it would not know about these displays.
    model.refresh();
  }

  // Builds the pieces for one display on the shared model, so several cards made in one test
  // follow the same state. The stretch at the end takes up spare height instead of letting the
  // pieces grow.
  Card card(DisplayID display) {
    Card c;
    auto* column = new QVBoxLayout(c.widget.get());
    column->addWidget(c.chip = new XDRBoostChip(display, model), 0, Qt::AlignLeft);
    column->addWidget(c.row = new XDRBoostRow(display, model));
    column->addWidget(c.maxRow = new XDRBoostMaxRow(display, model));
    column->addStretch(1);
    fit(c);
    return c;
  }
  // Lays the card out 300 points wide and as tall as what it shows, as the column of a display
  // card would.
  static void fit(Card& c) {
    QWidget& card = *c.widget;
    // Resizing can cause further layout requests, and these are delivered as posted events.
    // Repeating the round lets a height that depends on a child's new size come to rest.
    for (int pass = 0; pass < 3; ++pass) {
      QCoreApplication::sendPostedEvents();
      card.layout()->activate();
      card.resize(300, card.hasHeightForWidth() ? card.heightForWidth(300) : card.sizeHint().height());
    }
  }
  static void render(Card& c, const QString& name) {
    fit(c);
    testing::renderViews(*c.widget, name);
  }
  // Long enough on the virtual clock for a slide to finish; no real time passes.
  void settle() { clock.advance(2s); }
  static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

  // The order of the members matters: the animations are built on the clock, and the model on the
  // service, repository and store, so those come first and are destroyed last.
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  FakeXDRBoostService service;
  FakeDisplayRepository repository;
  MemorySettingsStore defaults;
  XDRBoostModel model{service, repository, defaults};
};

TEST_F(XDRBoostControlsTest, OnlyCapableDisplaysGetTheChipAndTheRow) {
  // Two ways of not being capable: a known display whose potential is 1, and an id with no
  // headroom entry.
  for (const DisplayID display : {plain, DisplayID(99)}) {
    auto c = card(display);
    EXPECT_TRUE(c.chip->isHidden()) << display;
    EXPECT_TRUE(c.row->isHidden()) << display;
    EXPECT_TRUE(c.maxRow->box()->isHidden()) << display;
  }
  auto c = card(external);
  EXPECT_FALSE(c.chip->isHidden());
  EXPECT_TRUE(c.row->boostBlock()->isHidden());  // off
  EXPECT_TRUE(c.row->isHidden());                // and so nothing to show yet
  EXPECT_TRUE(c.maxRow->box()->isHidden());
  // Switched on through the model, not through the chip, to show that the row follows the model
  // whoever changes it.
  model.setEnabled(true, external);
  settle();
  EXPECT_FALSE(c.row->isHidden());
  EXPECT_FALSE(c.row->boostBlock()->isHidden());
}

// The card is exactly as tall as what it shows: no blank between the chip and the row or under
// them, and nothing cut off, whether extra brightness is off, on, on its way out or refused. A
// row with nothing to show takes no room, not even the spacing around it.
TEST_F(XDRBoostControlsTest, TheCardIsAsTallAsWhatItShows) {
  auto c = card(panel);
  // Returns the bottom edge of the lowest drawing piece in the card's coordinates. A piece 28 high
  // whose top lies at 40 gives 68, and with a bottom margin of 12 the card would have to be 80
  // high.
  const auto lowestPiece = [&] {
    // The pieces that draw: visible widgets without visible widgets inside.
    int bottom = 0;
    for (QWidget* piece : c.widget->findChildren<QWidget*>()) {
      const auto inner = piece->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      // Looking at direct children is enough, because the outer search is recursive and gives the
      // deeper widgets their own turn. isVisible() is false for a widget inside a hidden parent,
      // so pieces of a hidden block do not count.
      const bool leaf = std::none_of(inner.begin(), inner.end(), [](QWidget* w) { return w->isVisible(); });
      if (piece->isVisible() && leaf && piece->height() > 0)
        bottom = std::max(bottom, piece->mapTo(c.widget.get(), QPoint(0, piece->height())).y());
    }
    return bottom;
  };
  const int margin = c.widget->layout()->contentsMargins().bottom();
  struct Step {
    const char* state;
    std::function<void()> act;
  };
  // The steps build on one another and must keep this order: the third leaves the boost off, so
  // the click in the fourth is an attempt to switch on, which the lock refuses.
  for (const auto& [state, act] : std::vector<Step>{
           {"off", [] {}},
           {"on", [&] { click(c.chip->chip()); }},
           {"off again", [&] { click(c.chip->chip()); }},
           {"refused", [&] {
              service.current.isLocked = true;
              click(c.chip->chip());
            }}}) {
    SCOPED_TRACE(state);
    act();
    settle();
    // Fitted after the slide has ended; before that the height would still include part of a block
    // that is closing.
    fit(c);
    testing::renderWidget(*c.widget, 1);  // laid out where it is drawn
    EXPECT_EQ(c.widget->height(), lowestPiece() + margin);
  }
}

TEST_F(XDRBoostControlsTest, TheChipSwitchesOnAndOffAndShowsWhereItIs) {
  auto c = card(panel);
  PanelChip* chip = c.chip->chip();
  EXPECT_EQ(chip->accessibleName(), QStringLiteral("Экстра-яркость"));
  EXPECT_EQ(chip->toolTip(), QStringLiteral("Экстра-яркость: ярче обычного максимума — для солнечного дня"));
  EXPECT_EQ(chip->kind(), PanelChip::Kind::plain);
  EXPECT_FALSE(chip->isChecked());
  render(c, "xdr-boost-card-off");

  click(chip);
  settle();
  EXPECT_TRUE(model.isEnabled(panel));
  EXPECT_EQ(chip->kind(), PanelChip::Kind::hot);
  EXPECT_TRUE(chip->isChecked());
  EXPECT_FALSE(c.row->boostBlock()->isHidden());
  // The built-in panel may choose its maximum between 1.1 and 5/3, so there is something to slide
  // and the box shows.
  EXPECT_FALSE(c.maxRow->box()->isHidden());
  render(c, "xdr-boost-card-on");

  // Off: the boost block slides away and is gone once the spring has settled.
  click(chip);
  // The model and the chip change with the click itself, while the block below is still on screen.
  EXPECT_FALSE(model.isEnabled(panel));
  EXPECT_EQ(chip->kind(), PanelChip::Kind::plain);
  EXPECT_FALSE(chip->isChecked());
  // Partway through the slide: the reveal lies strictly between 0 and 1, and the block must not be
  // hidden yet, or it would vanish at once instead of sliding.
  clock.advance(50ms);
  EXPECT_FALSE(c.row->boostBlock()->isHidden());
  EXPECT_GT(c.row->boostBlock()->reveal(), 0);
  EXPECT_LT(c.row->boostBlock()->reveal(), 1);
  settle();
  EXPECT_TRUE(c.row->boostBlock()->isHidden());
  EXPECT_TRUE(c.maxRow->box()->isHidden());
}

TEST_F(XDRBoostControlsTest, ARefusedSwitchOnLeavesTheChipOffAndSaysWhy) {
  auto c = card(panel);
  // No refresh follows. The model looks at the system state at the moment of switching on, so the
  // click alone meets the lock.
  service.current.isLocked = true;
  click(c.chip->chip());
  settle();
  EXPECT_EQ(c.chip->chip()->kind(), PanelChip::Kind::plain);
  EXPECT_FALSE(c.chip->chip()->isChecked());
  EXPECT_FALSE(c.row->reasonLine()->isHidden());
  EXPECT_EQ(c.row->reasonLine()->text(), lockedText);
  render(c, "xdr-boost-card-locked");

  // Unlocking does not switch anything on by itself; it takes a second click, and its success also
  // removes the reason line.
  service.current.isLocked = false;
  click(c.chip->chip());
  settle();
  EXPECT_TRUE(model.isEnabled(panel));
  EXPECT_TRUE(c.row->reasonLine()->isHidden());
}

// The message is asked of the class, without a card or a display, so the text depends on the
// reason alone. Sleep and lock share one text.
TEST_F(XDRBoostControlsTest, EveryRefusalHasItsMessage) {
  struct Case {
    XDRBoostBlock block;
    QString text;
  };
  for (const auto& [block, text] : {
           Case{XDRBoostBlock::sleep, lockedText},
           Case{XDRBoostBlock::locked, lockedText},
           Case{XDRBoostBlock::lowPower, QStringLiteral("Экстра-яркость недоступна в режиме энергосбережения")},
           Case{XDRBoostBlock::thermal, QStringLiteral("Экстра-яркость выключена: компьютер перегрелся")},
           Case{XDRBoostBlock::disconnected, QStringLiteral("Экстра-яркость выключена: экран отключён")},
       })
    EXPECT_EQ(XDRBoostRow::message(block), text) << caseName(block);
}

// The percentage is the factor times 100, rounded: 5/3 gives 166.7 and so 167. Both nit values fit
// 600 times the factor, 1000 for 5/3 and 750 for 1.25. The external display has no such help text,
// so its tooltip is empty.
TEST_F(XDRBoostControlsTest, TheReadoutShowsThePercentageAndOnTheBuiltInPanelTheNits) {
  struct Case {
    DisplayID display;
    double factor;
    QString readout;
    QString help;
  };
  for (const auto& c : {Case{panel, 5.0 / 3, QStringLiteral("167\u00a0%"), QStringLiteral("≈ 1000 нит")},
                        Case{panel, 1.25, QStringLiteral("125\u00a0%"), QStringLiteral("≈ 750 нит")},
                        Case{external, 2, QStringLiteral("200\u00a0%"), QString()}}) {
    // Set while the display may still be off, the factor is remembered and then used by the
    // switch-on. The card comes last, so its widgets must read the state they find, not wait for a
    // change.
    model.setFactor(c.factor, c.display);
    model.setEnabled(true, c.display);
    auto view = card(c.display);
    EXPECT_EQ(view.row->readout()->text(), c.readout) << c.display;
    EXPECT_EQ(view.row->readout()->toolTip(), c.help) << c.display;
    EXPECT_DOUBLE_EQ(view.row->slider()->value(), c.factor) << c.display;
    // The end of the slider is the display's maximum, not the current factor: at 1.25 the panel's
    // slider still reaches 5/3.
    EXPECT_DOUBLE_EQ(view.row->slider()->upper(), model.maxFactor(c.display)) << c.display;
  }
}

TEST_F(XDRBoostControlsTest, DraggingTheBoostSliderSetsTheFactorLive) {
  model.setEnabled(true, external);
  auto c = card(external);
  settle();
  CapsuleSlider* slider = c.row->slider();
  const int y = slider->height() / 2;
  QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 3, y));
  const double third = slider->valueAt(slider->width() / 3);
  // Checked between press and release: the press alone already sends the factor for that position
  // to the service.
  EXPECT_DOUBLE_EQ(service.boosts.at(external), third);
  // Dragging to the right edge gives the end of the range, 4 on this display, which reads as 400
  // %.
  QTest::mouseMove(slider, QPoint(slider->width(), y));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width(), y));
  EXPECT_DOUBLE_EQ(service.boosts.at(external), 4);
  EXPECT_EQ(c.row->readout()->text(), QStringLiteral("400\u00a0%"));
}

// The preference lives in the model and not per display, so a click on either card changes both
// chips. The lifted display is already raised by gamma and gets no chip.
TEST_F(XDRBoostControlsTest, TheVideoChipIsOneSwitchForEveryDisplayAndAbsentOnALift) {
  for (const DisplayID display : {panel, external, lifted}) model.setEnabled(true, display);
  auto first = card(panel);
  auto second = card(external);
  auto lift = card(lifted);
  settle();
  EXPECT_TRUE(lift.row->videoChip()->isHidden());
  EXPECT_FALSE(first.row->videoChip()->isHidden());
  EXPECT_EQ(first.row->videoChip()->toolTip(),
            QStringLiteral("Видео в браузере не белеет, но белый не станет ярче: поднимаются тени и средние тона"));

  click(first.row->videoChip());
  EXPECT_TRUE(model.prefersLift());
  EXPECT_TRUE(service.prefersLift);
  for (auto* row : {first.row, second.row}) {
    EXPECT_EQ(row->videoChip()->kind(), PanelChip::Kind::hot);
    EXPECT_TRUE(row->videoChip()->isChecked());
  }
  render(first, "xdr-boost-card-video-mode");
  // Switched back from the other card, which shows that the second chip toggles the shared value
  // and not a copy of its own.
  click(second.row->videoChip());
  EXPECT_FALSE(model.prefersLift());
  EXPECT_EQ(first.row->videoChip()->kind(), PanelChip::Kind::plain);
}

TEST_F(XDRBoostControlsTest, TheMaximumRowSetsAndResetsTheUserMaximum) {
  model.setEnabled(true, flat);
  // The card is a temporary that lives to the end of this statement, long enough for the pointers
  // read from it. The usual lower limit of 1.1 gives way to the maximum of 1.05, so both ends
  // meet.
  EXPECT_TRUE(card(flat).maxRow->box()->isHidden());  // 1.05...1.05 has no span

  model.setEnabled(true, external);
  auto c = card(external);
  settle();
  TuneSlider* slider = c.maxRow->slider();
  EXPECT_FALSE(c.maxRow->box()->isHidden());
  EXPECT_EQ(slider->title(), QStringLiteral("Максимум"));
  EXPECT_DOUBLE_EQ(slider->lower(), 1.1);
  EXPECT_DOUBLE_EQ(slider->upper(), 4);
  EXPECT_EQ(slider->readout(), QStringLiteral("400\u00a0%"));
  EXPECT_TRUE(c.maxRow->resetChip()->isHidden());

  // A press in the middle of the bar: the maximum, and with it the factor, goes to 2.55.
  const auto bar = slider->parts().bar;
  // Halfway along 1.1 to 4 is 1.1 + 2.9 / 2 = 2.55. Cutting the position to a whole pixel moves
  // the value a little, hence the tolerance in the next check.
  QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(int(slider->thumbCentre(0.5)), int(bar.center().y())));
  EXPECT_NEAR(model.maxFactor(external), 2.55, 0.011);
  // Compared exactly despite that tolerance, because the service and the slider must hold the very
  // maximum the model arrived at.
  EXPECT_DOUBLE_EQ(service.boosts.at(external), model.maxFactor(external));
  EXPECT_DOUBLE_EQ(c.row->slider()->value(), model.maxFactor(external));
  EXPECT_FALSE(c.maxRow->resetChip()->isHidden());
  EXPECT_EQ(c.maxRow->resetChip()->accessibleName(), QStringLiteral("Сбросить"));
  render(c, "xdr-boost-card-custom-maximum");

  click(c.maxRow->resetChip());
  // Resetting drops the user's value instead of storing 4 as a new one, so the chip has nothing
  // left to reset and hides.
  EXPECT_FALSE(model.hasCustomMax(external));
  EXPECT_TRUE(c.maxRow->resetChip()->isHidden());
  EXPECT_DOUBLE_EQ(model.maxFactor(external), 4);
  EXPECT_EQ(slider->readout(), QStringLiteral("400\u00a0%"));
}

}  // namespace
}  // namespace tarnivox

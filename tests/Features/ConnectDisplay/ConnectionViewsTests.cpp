// The disconnect control and the list of displays turned off: the only online display, keeping
// one of three, the main display's countdown on its card, the auto-off switch, the experimental
// switch; with renders of each state.
#include <chrono>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Shared/Controls/TransitionBox.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/ConnectDisplay/DisconnectDisplayButton.hpp"
#include "Features/ConnectDisplay/DisconnectedDisplaysList.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::renderViews;

// Builds the key as "key-" and the id, the same form that the tests pass by hand to the button and
// to disconnect().
DisplayPlacement namedPlacement(DisplayID id, const std::string& name, bool builtIn = false) {
  DisplayPlacement p;
  p.id = id;
  p.name = name;
  p.hardwareKey = "key-" + std::to_string(id);
  p.isBuiltIn = builtIn;
  return p;
}

Display display(const DisplayPlacement& p) {
  return Display(p.id, p.name, p.isBuiltIn, std::nullopt, false, p.name, false, false);
}

// Countdown and animations run on the same virtual clock, so one advance() moves both. The order
// of the members matters: the animation clock and the model are built from members declared above
// them.
class ConnectionViewsTest : public ::testing::Test {
 protected:
  testing::FakeConnectionService service;
  MemorySettingsStore defaults;
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  ConnectionModel model{service, defaults, clock};
  const std::vector<DisplayPlacement> three{namedPlacement(1, "Встроенный экран", true),
                                            namedPlacement(2, "DELL U2720Q"), namedPlacement(3, "Office 24")};

  // The model is a member, so it already exists when this runs. The experimental switch is
  // therefore turned on under a living model.
  void SetUp() override { defaults.setValue(Experimental::defaultsKey, PropertyValue(true)); }
  static void fit(QWidget& widget, int width = 380) {
    QCoreApplication::processEvents();  // pending layout requests and removed cards
    // heightForWidth() is not positive for a widget whose height does not depend on its width, and
    // the size hint is used then.
    const int height = widget.heightForWidth(width);
    widget.resize(width, height > 0 ? height : widget.sizeHint().height());
  }
  // Clicks as a user would, which needs the chip's window to be shown. The window stays open
  // afterwards, so a test that uses this hides it when done.
  static void press(PanelChip* chip) {
    chip->window()->show();
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
  }
};

// The page itself is never shown. isVisibleTo() tells whether a child would be visible if the page
// were, so the checks need no window on screen.
TEST_F(ConnectionViewsTest, TheOnlyOnlineDisplayCannotBeTurnedOffButKeepsTheAutoOffSwitch) {
  model.displaysChanged({three[0]});
  QWidget page;
  auto* button = new DisconnectDisplayButton(display(three[0]), "key-1", &model, defaults, &page);
  EXPECT_TRUE(button->isVisibleTo(&page));
  EXPECT_FALSE(button->disconnectButton()->isVisibleTo(&page));
  EXPECT_TRUE(button->onlyDisplayCaption()->isVisibleTo(&page));
  EXPECT_EQ(button->onlyDisplayCaption()->text(), "Это единственный включённый экран — его нельзя отключить");
  EXPECT_TRUE(button->autoOffSwitch()->isVisibleTo(&page));
  fit(*button);
  renderViews(*button, "disconnect-only-display");

  // The button follows the settings store by itself: it disappears with no call to it or to the
  // model.
  defaults.setValue(Experimental::defaultsKey, PropertyValue(false));
  EXPECT_FALSE(button->isVisibleTo(&page));
}

// Follows one click through the whole feature: the button asks the model to keep display 2, and
// the list then shows cards for 1 and 3.
TEST_F(ConnectionViewsTest, KeepingOneOfThreeLeavesTwoCardsAndTheMainOneCountsDown) {
  model.displaysChanged(three);
  auto* list = new DisconnectedDisplaysList(&model);
  auto* button = new DisconnectDisplayButton(display(three[1]), "key-2", &model, defaults);
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  // Button and list are made without a parent. Adding them to the window's layout gives them to
  // the window, which deletes them before the fixture's model goes.
  column->addWidget(button);
  column->addWidget(list);
  // With nothing turned off the list hides itself, so it takes no room in the column.
  EXPECT_FALSE(list->isVisibleTo(&window));
  EXPECT_TRUE(button->disconnectButton()->isVisibleTo(&window));
  fit(window);
  renderViews(window, "disconnect-button");

  press(button->keepOnlyButton());
  EXPECT_TRUE(list->isVisibleTo(&window));
  const auto cards = list->cards();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0]->name(), "Встроенный экран");
  EXPECT_EQ(cards[1]->name(), "Office 24");
  EXPECT_EQ(cards[0]->countdownText(), "Вернётся через 15 с");  // display 1 is main
  EXPECT_EQ(cards[1]->countdownText(), "");
  EXPECT_TRUE(button->bringBackButton()->isVisibleTo(&window));
  EXPECT_TRUE(button->onlyDisplayCaption()->isVisibleTo(&window));
  clock.advance(1s);
  // The text holds the new number as soon as the second has passed, while the drawn digits are
  // still moving. The cards are asked for again here, not taken from the earlier vector.
  EXPECT_EQ(list->cards()[0]->countdownText(), "Вернётся через 14 с");
  clock.advance(500ms);  // the number has rolled to its new value
  fit(window);
  renderViews(window, "disconnected-displays-counting");

  // Keeping ends the countdown but leaves the card, as the display is still off. Reconnecting the
  // other display removes its card at once.
  press(list->cards()[0]->keepButton());
  EXPECT_EQ(list->cards()[0]->countdownText(), "");
  press(list->cards()[1]->reconnectButton());
  ASSERT_EQ(list->cards().size(), 1u);
  EXPECT_EQ(list->cards()[0]->name(), "Встроенный экран");
  window.hide();
}

// The card stays because the model keeps the record of a display that could not be turned on, and
// the error appears on that same card.
TEST_F(ConnectionViewsTest, AFailedReconnectLeavesTheCardWithItsErrorLine) {
  model.displaysChanged(three);
  model.disconnect(3, "Office 24", "key-3", true);
  DisconnectedDisplaysList list(&model);
  service.failWithCode = -1;
  model.reconnect(3);
  ASSERT_EQ(list.cards().size(), 1u);
  EXPECT_EQ(list.cards()[0]->errorText().toStdString(), ConnectionModel::reconnectFailedText);
  fit(list);
  renderViews(list, "disconnected-display-failed");
}

// Display 3 stays off throughout, so the list is never empty inside the loop and only the card of
// display 2 comes and goes.
TEST_F(ConnectionViewsTest, CardsComeAndGoOnTheSpringAndAtOnceUnderReducedMotion) {
  model.displaysChanged(three);
  model.disconnect(3, "Office 24", "key-3", true);
  QWidget window;
  auto* list = new DisconnectedDisplaysList(&model);
  (new QVBoxLayout(&window))->addWidget(list);
  // The cards there when the list is made need no transition.
  ASSERT_TRUE(list->box(3));
  EXPECT_EQ(list->box(3)->reveal(), 1);

  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "motion");
    // The driver is shared by the whole process. It is set back after the loop, or later tests
    // would run under reduced motion.
    AnimationDriver::shared().setReducedMotion(reduced);
    model.displaysChanged({three[0], three[1]});  // display 2 is back on
    model.disconnect(2, "DELL U2720Q", "key-2", true);
    TransitionBox* coming = list->box(2);
    ASSERT_TRUE(coming);
    ASSERT_EQ(list->cards().size(), 2u);
    if (!reduced) {
      EXPECT_LT(coming->reveal(), 0.5);
      clock.advance(100ms);
      EXPECT_GT(coming->reveal(), 0);
      EXPECT_LT(coming->reveal(), 1);
      // Long enough for the spring to settle. Under reduced motion the box must be fully open
      // without any time passing.
      clock.advance(1s);
    }
    EXPECT_NEAR(coming->reveal(), 1, 1e-3);

    // The box is deleted once it has closed. A QPointer turns null at that moment, where a plain
    // pointer would dangle.
    const QPointer<TransitionBox> going(coming);
    model.reconnect(2);
    EXPECT_EQ(list->cards().size(), 1u);  // at once, while its box closes
    if (!reduced) {
      ASSERT_TRUE(going);
      EXPECT_TRUE(going->isPresent());
      clock.advance(100ms);
      EXPECT_GT(going->reveal(), 0);
      EXPECT_LT(going->reveal(), 1);
      clock.advance(1s);
    }
    // Accepts both outcomes, a box already deleted and one that is closed but still waiting for
    // deletion.
    EXPECT_TRUE(!going || !going->isPresent());
    // Deferred deletions normally wait for the event loop, which is not running here, so they are
    // delivered by hand before the box is expected to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(going);
  }
  AnimationDriver::shared().setReducedMotion(false);

  // The last card leaving keeps the list until it has gone.
  model.reconnect(3);
  // The model has no records left by now, but hiding the list at once would cut off the closing
  // transition of its last card.
  EXPECT_TRUE(list->isVisibleTo(&window));
  clock.advance(1s);
  EXPECT_FALSE(list->isVisibleTo(&window));
}

}  // namespace
}  // namespace tarnivox

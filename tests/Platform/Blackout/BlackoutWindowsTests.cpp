/*
 * Tests covering displays with black windows: the window's frame, who gets the keyboard, the
 * fading hint, the gamma tables and how a key press ends it. Cover and uncover go to the service,
 * the window server and the desk show the result, and a virtual clock decides when anything
 * delayed happens. A key press does not call onExit at once but leaves the call to the clock, so a
 * test has to advance it, if by 0 seconds, before looking at the exits.
 */
#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/Blackout/BlackoutWindows.hpp"
#include "Platform/Brightness/BrightnessTestDesk.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// Three displays but two screens: the panel fills x from 0 to 1512, the monitor starts at 1512,
// and display 3 mirrors the monitor.
constexpr const char* twoScreens = R"({"displays": [
  {"id": 1, "vendor": 1552, "model": 41010, "builtIn": true, "screenName": "Panel",
   "modes": [{"id": 1, "width": 1512, "height": 982}]},
  {"id": 2, "vendor": 4268, "model": 41251, "serial": 7, "origin": [1512, 0], "screenName": "Monitor",
   "modes": [{"id": 2, "width": 1920, "height": 1080}]},
  {"id": 3, "vendor": 7789, "model": 23305, "serial": 1, "mirrorOf": 2, "screenName": "Mirror",
   "modes": [{"id": 3, "width": 1920, "height": 1080}]}
]})";

class Blackout : public ::testing::Test, protected testing::GammaStack {
 protected:
  // Exits are just recorded here; the window stays until the display is uncovered.
  explicit Blackout(const char* deskText = twoScreens) : GammaStack(DeskFile::parse(deskText, "/tmp")) {
    blackout.onExit = [this](DisplayID display) { exits.push_back(display); };
  }

  WindowServer& server = windows;
  VirtualClock clock;
  BlackoutWindows blackout{server, clock, &gamma};
  std::vector<DisplayID> exits;
};

class BlackoutOfTheOnlyDisplay : public Blackout {
 protected:
  BlackoutOfTheOnlyDisplay()
      : Blackout(R"({"displays": [{"id": 1, "builtIn": true, "screenName": "Panel",
                   "modes": [{"id": 1, "width": 1512, "height": 982}]}]})") {}
};

TEST_F(BlackoutOfTheOnlyDisplay, TakesTheKeyboardShowsTheHintAndAKeyEndsIt) {
  server.movePointer({-100, -100});  // not even on the screen: covering every screen decides
  ASSERT_TRUE(blackout.cover(1));
  const auto* window = blackout.window(1);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(server.isApplicationActive());
  EXPECT_EQ(server.keyWindow(), window);
  EXPECT_EQ(window->frame(), Rect(0, 0, 1512, 982));
  EXPECT_EQ(window->hint().text().toStdString(), "Экран погашен. Чтобы вернуть, нажмите любую клавишу");
  EXPECT_EQ(window->hintAlpha(), 1);
  // The hint stays full for 3 seconds and then fades evenly over one more: 0.5 at 3.5 s, 0 at 4 s,
  // with no timer left behind.
  clock.advance(3s);
  EXPECT_EQ(window->hintAlpha(), 1);
  clock.advance(500ms);
  EXPECT_NEAR(window->hintAlpha(), 0.5, 1e-9);
  clock.advance(500ms);
  EXPECT_EQ(window->hintAlpha(), 0);
  EXPECT_EQ(clock.pendingCount(), 0u);

  EXPECT_EQ(server.pressKey({Qt::Key_Space, Qt::NoModifier, " "}), WindowServer::KeyRoute::keyDown);
  clock.advance(0s);
  EXPECT_EQ(exits, std::vector<DisplayID>{1});
  EXPECT_NE(blackout.window(1), nullptr);  // the window never closes itself
}

TEST_F(BlackoutOfTheOnlyDisplay, KeyEquivalentEndsItAndReachesNoMenu) {
  blackout.cover(1);
  EXPECT_EQ(server.pressKey({Qt::Key_Q, Qt::ControlModifier, "q"}), WindowServer::KeyRoute::keyEquivalent);
  // Replaced after the key press and before the clock moves, which works because the handler is
  // looked up when the exit is delivered. It also removes the window from inside the callback,
  // which the service has to bear.
  blackout.onExit = [this](DisplayID display) {
    exits.push_back(display);
    blackout.uncover(display);  // the holder uncovers in answer
  };
  clock.advance(0s);
  EXPECT_EQ(exits, std::vector<DisplayID>{1});
  EXPECT_EQ(blackout.window(1), nullptr);
  EXPECT_TRUE(server.windows().empty());
}

TEST_F(Blackout, PointerOnAnotherScreenLeavesTheKeyboardWhereItIs) {
  // x = 100 lies on the panel, not on display 2, and the panel stays uncovered, so the keyboard is
  // left with the other application.
  server.movePointer({100, 100});  // on the panel
  ASSERT_TRUE(blackout.cover(2));
  const auto* window = blackout.window(2);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isOnScreen());
  EXPECT_FALSE(server.isApplicationActive());
  EXPECT_EQ(window->hintAlpha(), 0);
  EXPECT_EQ(server.pressKey({Qt::Key_A, Qt::NoModifier, "a"}), WindowServer::KeyRoute::otherApplication);
  clock.advance(1s);
  EXPECT_TRUE(exits.empty());
}

TEST_F(Blackout, CoveringTheLastScreenTakesTheKeyboardWhereverThePointerIs) {
  server.movePointer({100, 100});  // on the panel
  blackout.cover(1);
  EXPECT_EQ(server.keyWindow(), blackout.window(1));
  blackout.cover(2);  // the pointer is still on the panel, but now every screen is covered
  EXPECT_EQ(server.keyWindow(), blackout.window(2));
  EXPECT_EQ(blackout.window(2)->hintAlpha(), 1);
}

TEST_F(Blackout, CoveringAgainOnlyReplacesTheWindow) {
  server.movePointer({100, 100});
  blackout.cover(1);
  const auto* window = blackout.window(1);
  // Five seconds outlast the hint's 3 + 1, so a hint shown anew by the second cover would be seen
  // as an alpha above 0.
  clock.advance(5s);
  desk.clearJournal();
  desk.modify([](Desk& live, auto&) { live.display(1)->origin = {0, -982}; });
  EXPECT_TRUE(blackout.cover(1));
  EXPECT_EQ(blackout.window(1), window);
  EXPECT_EQ(window->frame(), Rect(0, -982, 1512, 982));
  EXPECT_EQ(window->hintAlpha(), 0);    // no hint again
  EXPECT_TRUE(desk.journal().empty());  // no gamma call
}

TEST_F(Blackout, GammaGoesBlackWithTheWindowAndComesBackWhenUncovered) {
  blackout.cover(2);
  EXPECT_EQ(tables.tablesInEffect(2)->red, std::vector<float>(256, 0.0f));
  blackout.uncover(2);
  EXPECT_FALSE(tables.hasWrittenTables(2));
  EXPECT_EQ(blackout.window(2), nullptr);
}

TEST_F(Blackout, MirrorIsCoveredThroughItsMastersScreen) {
  ASSERT_TRUE(blackout.cover(3));
  // The frame is the monitor's, at x = 1512, since a mirror has no screen of its own.
  EXPECT_EQ(blackout.window(3)->frame(), Rect(1512, 0, 1920, 1080));
}

TEST_F(Blackout, DisplayWithoutAScreenIsNotCoveredAndKeepsNothingOfAnEarlierBlackout) {
  desk.modify([](Desk& live, auto&) { live.display(1)->enabled = false; });
  EXPECT_FALSE(blackout.cover(1));  // offline
  EXPECT_EQ(blackout.window(1), nullptr);
  EXPECT_FALSE(tables.hasWrittenTables(1));

  // A blackout is set up first so that the failed second cover has something to clear: the window
  // and the black gamma table both have to go.
  blackout.cover(2);
  desk.modify([](Desk& live, auto&) { live.display(2)->asleep = true; });  // online, but off the screen list
  EXPECT_FALSE(blackout.cover(2));
  EXPECT_EQ(blackout.window(2), nullptr);
  EXPECT_FALSE(tables.hasWrittenTables(2));
  EXPECT_TRUE(server.windows().empty());
}

TEST_F(Blackout, WindowIsAnOpaqueBlackKeyableWindowAboveEverything) {
  blackout.cover(1);
  const auto* window = blackout.window(1);
  EXPECT_EQ(window->level(), 1001);
  EXPECT_EQ(window->collectionBehavior(), 337u);
  EXPECT_EQ(window->animationBehavior(), AnimationBehavior::none);
  EXPECT_TRUE(window->isOpaque());
  EXPECT_FALSE(window->hasShadow());
  EXPECT_FALSE(window->ignoresMouseEvents());
  // Without this the window could not receive the key press that ends the blackout.
  EXPECT_TRUE(window->canBecomeKey());
  EXPECT_EQ(window->backgroundColor(), QColor(Qt::black));
  EXPECT_EQ(window->hint().font().pointSizeF(), 15);
}

TEST(BlackoutWithoutGamma, CoversWithTheWindowAlone) {
  DeskState desk(DeskFile::parse(twoScreens, "/tmp"));
  WindowServer server(desk);
  VirtualClock clock;
  BlackoutWindows blackout(server, clock, nullptr);
  EXPECT_TRUE(blackout.cover(2));
  EXPECT_TRUE(desk.journal().empty());
  blackout.uncover(2);
  // A second uncover finds no window and has to do nothing.
  blackout.uncover(2);
  EXPECT_TRUE(server.windows().empty());
}

TEST(BlackoutLifetime, KeyAfterTheServiceIsGoneReportsNothing) {
  DeskState desk(DeskFile::parse(twoScreens, "/tmp"));
  WindowServer server(desk);
  VirtualClock clock;
  int exits = 0;
  {
    BlackoutWindows blackout(server, clock, nullptr);
    blackout.onExit = [&exits](DisplayID) { ++exits; };
    // Puts the pointer on the panel, so that covering it takes the keyboard and the key press
    // reaches the blackout.
    server.movePointer({10, 10});
    blackout.cover(1);
    server.pressKey({Qt::Key_A, Qt::NoModifier, "a"});
  }
  // The exit was still waiting when the service went out of scope; the clock and the counter
  // outlive it, so a late call would show.
  clock.advance(1s);
  EXPECT_EQ(exits, 0);
}

}  // namespace
}  // namespace tarnivox

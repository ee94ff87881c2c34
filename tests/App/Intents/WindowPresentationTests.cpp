/*
 * Checks how the executor brings windows and the control panel «Пульт» to the user, over fake
 * screens, windows and a fake status item. A request first reaches an opener, or queues until one
 * is attached; the opener adds a window to the fake list, and moving and fronting follow when the
 * event loop next runs. Tests therefore call runPendingTasks between asking and checking. The
 * panel is reached through the status item when that is usable and through the floating panel
 * otherwise, and the covered display, the one taken by the studio, affects both windows and status
 * item.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "App/Intents/AppCommandExecutor.hpp"
#include "App/Intents/ExecutorDesk.hpp"
#include "Entities/Settings/MenuBarIcon.hpp"

namespace tarnivox {
namespace {

using testing::ExecutorDesk;
using testing::FakeApplicationWindows;
using Screen = ApplicationWindows::Screen;
using Window = ApplicationWindows::Window;

// The second rectangle is the visible part, without the top 25 points: 982 − 25 = 957, and 1080 −
// 25 = 1055 on the monitor. The monitor begins at x 1512, where this screen ends.
const Screen builtInScreen{1, Rect(0, 0, 1512, 982), Rect(0, 25, 1512, 957)};
const Screen monitorScreen{2, Rect(1512, 0, 1920, 1080), Rect(1512, 25, 1920, 1055)};

class WindowPresentationTest : public ::testing::Test {
 protected:
  ExecutorDesk desk;
  FakeApplicationWindows& windows = desk.windows;
  // Bound to the object the desk owns, so it must not be used after a test resets desk.executor.
  AppCommandExecutor& executor = *desk.executor;
  std::vector<std::string> opened;

  void SetUp() override { windows.screenList = {builtInScreen, monitorScreen}; }

  // An opener that creates the window it is asked for, on the given screen.
  void attachOpener(std::optional<Screen> screen = std::nullopt, Rect frame = Rect(200, 200, 800, 600)) {
    // The screen and the frame are captured by value because the opener runs after attachOpener
    // has returned.
    executor.attach([this, screen, frame](const std::string& identifier) {
      opened.push_back(identifier);
      // Numbers count up from 10 with an empty list: the first window is 10, the next 11.
      windows.windowList.push_back(
          Window{10 + windows.windowList.size(), identifier, "AppKitWindow", true, frame, screen, std::nullopt});
    });
  }
  // Fronting is left to a later turn of the event loop, and this runs that turn.
  static void runPendingTasks() { QCoreApplication::processEvents(); }
};

TEST_F(WindowPresentationTest, RequestsWaitForAWindowOpenerAndThenOpenInOrder) {
  executor.show("main");
  executor.show("about");
  executor.show("main");
  EXPECT_EQ(desk.messages(), (std::vector<std::string>{"Window main queued until a window opener exists",
                                                       "Window about queued until a window opener exists",
                                                       "Window main queued until a window opener exists"}));
  attachOpener();
  // Attaching empties the queue at once and drops no duplicate, so «main» is opened twice.
  EXPECT_EQ(opened, (std::vector<std::string>{"main", "about", "main"}));
  EXPECT_TRUE(windows.fronted.empty());  // after the current update
  runPendingTasks();
  // The windows are 10 (main), 11 (about) and 12 (main). The third request looks up «main» by
  // identifier and finds 10 again, so 12 is never fronted.
  EXPECT_EQ(windows.activations, 3);
  // Each request fronts the first window with its identifier.
  EXPECT_EQ(windows.fronted, (std::vector<ApplicationWindows::WindowRef>{10, 11, 10}));

  executor.show("about");
  EXPECT_EQ(opened.back(), "about");
  // With an opener attached the request is not queued, so no fourth line is logged.
  EXPECT_EQ(desk.messages().size(), 3u);
}

TEST_F(WindowPresentationTest, ASectionOpenedBeforeAnyWindowShowsOnceAnOpenerAttaches) {
  // The command succeeds and the router takes the section straight away, although the window
  // itself has to wait for an opener.
  EXPECT_EQ(desk.send({"open", "desk"}), (ControlProtocol::Reply{0, ""}));
  EXPECT_EQ(desk.router.section(), MainSection::desk);
  EXPECT_TRUE(opened.empty());
  attachOpener();
  runPendingTasks();
  EXPECT_EQ(opened, std::vector<std::string>{"main"});
  EXPECT_EQ(windows.fronted, std::vector<ApplicationWindows::WindowRef>{10});
}

TEST_F(WindowPresentationTest, AWindowThatDoesNotAppearIsNeitherMovedNorFronted) {
  executor.coveredDisplay = [] { return std::optional<DisplayID>(2); };
  // This opener records the request and adds no window, so the executor finds nothing to work on.
  // Display 2 is covered so that the moving step is in play too.
  executor.attach([this](const std::string& identifier) { opened.push_back(identifier); });
  executor.show("main");
  runPendingTasks();
  EXPECT_EQ(opened, std::vector<std::string>{"main"});
  EXPECT_TRUE(windows.fronted.empty());
  EXPECT_TRUE(windows.frames.empty());
}

TEST_F(WindowPresentationTest, AWindowOnTheStudioDisplayMovesCentredAndShrunkOntoTheFirstScreen) {
  struct Case {
    const char* what;
    std::optional<DisplayID> covered;
    std::optional<Screen> screen;
    Rect frame;
    std::optional<Rect> moved;
  };
  // Has the monitor's rectangles but no display number, so it cannot be matched with the covered
  // display and its window stays.
  const Screen unnumbered{std::nullopt, monitorScreen.frame, monitorScreen.visibleFrame};
  // The target is the first screen's visible part, 1512 by 957 from y 25. A window of 800 by 600
  // is centred at x (1512 − 800) / 2 = 356 and y 25 + (957 − 600) / 2 = 203.5. One of 1600 by 1000
  // is cut to the whole visible part. While a display is covered, a window on no screen is moved
  // as well.
  for (const auto& c : {
           Case{"too large for the first screen", 2, monitorScreen, Rect(1600, 100, 1600, 1000), Rect(0, 25, 1512, 957)},
           Case{"small enough", 2, monitorScreen, Rect(1600, 100, 800, 600), Rect(356, 203.5, 800, 600)},
           Case{"on no screen", 2, std::nullopt, Rect(5000, 0, 800, 600), Rect(356, 203.5, 800, 600)},
           Case{"on another display", 2, builtInScreen, Rect(100, 100, 800, 600), std::nullopt},
           Case{"on a screen without a number", 2, unnumbered, Rect(1600, 100, 800, 600), std::nullopt},
           Case{"no studio", std::nullopt, monitorScreen, Rect(1600, 100, 800, 600), std::nullopt},
       }) {
    SCOPED_TRACE(c.what);
    ExecutorDesk fresh;
    fresh.windows.screenList = {builtInScreen, monitorScreen};
    fresh.executor->coveredDisplay = [covered = c.covered] { return covered; };
    fresh.executor->attach([&](const std::string& identifier) {
      fresh.windows.windowList.push_back(Window{5, identifier, "AppKitWindow", true, c.frame, c.screen, std::nullopt});
    });
    fresh.executor->show("main");
    runPendingTasks();
    // The window is fronted in every case, moved or not.
    EXPECT_EQ(fresh.windows.fronted, std::vector<ApplicationWindows::WindowRef>{5});
    if (c.moved) {
      ASSERT_EQ(fresh.windows.frames.size(), 1u);
      EXPECT_EQ(fresh.windows.frames[0].second, *c.moved);
      EXPECT_EQ(fresh.messages().back(), "Window main moved off the «Студия» display");
    } else {
      EXPECT_TRUE(fresh.windows.frames.empty());
    }
  }
}

TEST_F(WindowPresentationTest, NothingIsFrontedOnceTheExecutorIsGone) {
  attachOpener();
  executor.show("main");
  // The window was opened at once but its fronting is still pending. That pending step must notice
  // that the executor is gone and do nothing.
  desk.executor.reset();
  runPendingTasks();
  EXPECT_EQ(opened, std::vector<std::string>{"main"});
  EXPECT_TRUE(windows.fronted.empty());
}

// Three clicks in all: the two hotkeys open and close the panel, and of the three later requests
// just one clicks. The others find the panel shown and must not click, since a click would close
// it.
TEST_F(WindowPresentationTest, AHotkeyTogglesThePanelFromTheStatusItemOtherChannelsOnlyOpenIt) {
  windows.addStatusItem(Rect(1400, 0, 24, 24));
  executor.handleHotkey(AppCommand::open(AppCommand::Surface::pult));
  EXPECT_TRUE(windows.menuBarWindowShown());
  executor.handleHotkey(AppCommand::open(AppCommand::Surface::pult));
  EXPECT_FALSE(windows.menuBarWindowShown());

  executor.handle("tarnivox://open/pult");
  executor.handle("tarnivox://open/pult");
  EXPECT_EQ(desk.send({"open", "pult"}), (ControlProtocol::Reply{0, ""}));
  EXPECT_TRUE(windows.menuBarWindowShown());
  EXPECT_EQ(windows.clicks.size(), 3u);
  EXPECT_EQ(windows.activations, 3);
  const auto messages = desk.messages();
  // The state logged is the one before the click, hence false for the hotkey that opens the panel.
  EXPECT_EQ(messages[0], "«Пульт» via status item (toggling: true, shown: false)");
  EXPECT_EQ(messages[1], "«Пульт» via status item (toggling: true, shown: true)");
}

TEST_F(WindowPresentationTest, WithoutAUsableStatusItemTheFloatingPanelIsUsed) {
  struct Case {
    const char* what;
    bool iconShown;
    std::optional<Rect> statusItem;
    std::optional<DisplayID> covered;
  };
  // Each case rules the status item out in its own way. With display 2 covered, x 1600 lies on the
  // monitor, which spans 1512 to 3432; x 9000 lies beyond both screens.
  for (const auto& c : {
           Case{"icon switched off", false, Rect(1400, 0, 24, 24), std::nullopt},
           Case{"item only on the studio display", true, Rect(1600, 0, 24, 24), 2},
           Case{"item on no screen", true, Rect(9000, 0, 24, 24), std::nullopt},
           Case{"no item", true, std::nullopt, std::nullopt},
       }) {
    SCOPED_TRACE(c.what);
    ExecutorDesk fresh;
    fresh.windows.screenList = {builtInScreen, monitorScreen};
    if (c.statusItem) fresh.windows.addStatusItem(*c.statusItem);
    fresh.defaults.setValue(MenuBarIcon::defaultsKey, c.iconShown);
    fresh.executor->coveredDisplay = [covered = c.covered] { return covered; };
    fresh.executor->floatingControlPanel = &fresh.floatingPanel;

    fresh.executor->handleHotkey(AppCommand::open(AppCommand::Surface::pult));
    EXPECT_TRUE(fresh.floatingPanel.visible);
    fresh.executor->handleHotkey(AppCommand::open(AppCommand::Surface::pult));
    EXPECT_FALSE(fresh.floatingPanel.visible);
    fresh.executor->handle("tarnivox://open/pult");
    fresh.executor->handle("tarnivox://open/pult");
    EXPECT_TRUE(fresh.floatingPanel.visible);
    // One show comes from the first hotkey and one from each address. The last comes while the
    // panel is already visible: these requests show it again and never toggle it.
    EXPECT_EQ(fresh.floatingPanel.shows, 3);
    EXPECT_TRUE(fresh.windows.clicks.empty());
    EXPECT_EQ(fresh.messages().front(), "«Пульт» via floating panel: show");
    EXPECT_EQ(fresh.messages()[1], "«Пульт» via floating panel: close");
  }
}

TEST_F(WindowPresentationTest, WithNeitherStatusItemNorFloatingPanelNothingIsShownAndTheCommandSucceeds) {
  // The caller is told of success even though nothing appeared; the error goes to the log alone.
  EXPECT_EQ(desk.send({"open", "pult"}), (ControlProtocol::Reply{0, ""}));
  EXPECT_EQ(desk.messages().back(), "«Пульт»: status item off screen and no floating panel");
  EXPECT_TRUE(desk.log.records().back().level == LogLevel::error);
}

TEST_F(WindowPresentationTest, TheStatusItemCountsOnlyOnAScreenOfAnotherDisplay) {
  struct Case {
    const char* what;
    std::vector<Screen> screens;
    std::optional<DisplayID> covered;
    bool found;
  };
  // A screen without a number and the absence of a covered display count as equal, so the item is
  // not found there. Once display 2 is covered the two differ, and the same screen counts.
  const Screen unnumbered{std::nullopt, builtInScreen.frame, builtInScreen.visibleFrame};
  for (const auto& c : {
           Case{"on the built-in screen", {builtInScreen}, std::nullopt, true},
           Case{"on the covered screen", {builtInScreen}, 1, false},
           Case{"covered is another screen", {builtInScreen, monitorScreen}, 2, true},
           Case{"an unnumbered screen with nothing covered", {unnumbered}, std::nullopt, false},
           Case{"an unnumbered screen beside a covered one", {unnumbered}, 2, true},
       }) {
    FakeApplicationWindows list;
    list.screenList = c.screens;
    // An ordinary window comes first in the list, so the search has to pass over it to reach the
    // status item's button.
    list.windowList.push_back(Window{1, "main", "AppKitWindow", true, Rect(0, 0, 800, 600), std::nullopt, std::nullopt});
    list.addStatusItem(Rect(1400, 0, 24, 24));
    const auto button = AppCommandExecutor::visibleStatusItemButton(list, c.covered);
    EXPECT_EQ(button.has_value(), c.found) << c.what;
    if (button) {
      EXPECT_EQ(*button, FakeApplicationWindows::statusButton) << c.what;
    }
  }
}

TEST_F(WindowPresentationTest, TheMenuBarPanelCountsAsShownOnlyWhileVisible) {
  EXPECT_FALSE(AppCommandExecutor::isMenuBarPanelShown(windows));
  windows.addStatusItem(Rect(1400, 0, 24, 24));
  // The status item's presence is not enough; the panel counts once a click has opened it.
  EXPECT_FALSE(AppCommandExecutor::isMenuBarPanelShown(windows));
  windows.performClick(FakeApplicationWindows::statusButton);
  EXPECT_TRUE(AppCommandExecutor::isMenuBarPanelShown(windows));
}

}  // namespace
}  // namespace tarnivox

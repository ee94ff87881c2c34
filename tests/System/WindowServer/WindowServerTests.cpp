/*
 * Runs a window server over desks described in JSON and checks the screens, pointer, window order,
 * capture and key routing it derives from them. Most tests parse a desk, wrap it in a DeskState,
 * build the server on that and then create windows on the server. The windows register with the
 * server and leave it when destroyed, so declaration order matters: desk first, then server, then
 * windows. Changes made to the desk show in the server's next answers, and the desk's journal
 * records changes of activation policy.
 */
#include <gtest/gtest.h>

#include <QRegion>

#include <cmath>

#include "System/Desk/DeskFile.hpp"
#include "System/WindowServer/ServerWindow.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {
namespace {

// Takes the members of the top-level object without the braces, so a test can append further
// members after a comma.
Desk deskWith(const std::string& members) { return DeskFile::parse("{" + members + "}", "/tmp"); }

// The monitor's origin is the panel's width, 1512, so the two share an edge without overlapping.
// The panel is listed first, which the pointer test relies on.
constexpr const char* panelAndMonitor = R"("displays": [
  {"id": 1, "builtIn": true, "screenName": "Panel", "notch": {"leftAreaWidth": 655, "rightAreaWidth": 655, "safeAreaTop": 32},
   "modes": [{"id": 1, "width": 1512, "height": 982}]},
  {"id": 2, "origin": [1512, 0], "screenName": "Monitor", "modes": [{"id": 2, "width": 1920, "height": 1080}]}])";

TEST(Screens, NotchedPanelHasItsNotchAreaSafeInsetAndAVisibleFrameBelowTheMenuBar) {
  DeskState desk(deskWith(panelAndMonitor));
  WindowServer server(desk);
  const auto panel = server.screen(1);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->frame, Rect(0, 0, 1512, 982));
  EXPECT_EQ(panel->safeAreaInsets, (EdgeInsets{32, 0, 0, 0}));
  // What the side areas leave free is the notch: 1512 − 655 − 655 = 202 wide, starting at x = 655
  // and as tall as the safe inset.
  EXPECT_EQ(panel->notchArea, Rect(655, 0, 202, 32));
  EXPECT_EQ(panel->visibleFrame, Rect(0, 32, 1512, 950));  // the menu bar is as tall as the notch strip
  const auto monitor = server.screen(2);
  ASSERT_TRUE(monitor);
  EXPECT_EQ(monitor->safeAreaInsets, EdgeInsets{});
  EXPECT_FALSE(monitor->notchArea);
  // Without a notch the menu bar takes its ordinary 24 points: 1080 − 24 = 1056.
  EXPECT_EQ(monitor->visibleFrame, Rect(1512, 24, 1920, 1056));
  EXPECT_FALSE(server.screen(3));
}

// A world's screen source stands in for the desk's screens, by its own display ids, and its real
// pointer for the desk's; without a source, or with it gone, the desk's are back.
TEST(Screens, AScreenSourceTakesTheDesksPlaceWhileItIsSet) {
  // Both lists are plain members that the test changes while the server holds the source, which
  // shows that the server keeps no copy of the answers.
  struct Source : ScreenSource {
    std::vector<Screen> screens() const override { return listed; }
    std::optional<Point> pointer() const override { return real; }
    std::vector<Screen> listed;
    std::optional<Point> real;
  };
  DeskState desk(deskWith(panelAndMonitor));
  WindowServer server(desk);
  // Remembered before the source is set, to compare with later when the source has no pointer and
  // again when it is gone.
  const Point deskPointer = server.mouseLocation();
  auto source = std::make_shared<Source>();
  Screen output;
  output.displayID = 0x51ab;
  output.localizedName = "DUMMY1";
  output.frame = Rect(1024, 0, 1280, 720);
  output.visibleFrame = Rect(1024, 0, 1280, 690);
  source->listed = {output};
  server.setScreenSource(source);
  ASSERT_EQ(server.screens().size(), 1u);
  ASSERT_TRUE(server.screen(0x51ab));
  EXPECT_EQ(server.screen(0x51ab)->visibleFrame, Rect(1024, 0, 1280, 690));
  EXPECT_FALSE(server.screen(1)) << "the desk's displays have no screen while the source is set";
  EXPECT_EQ(server.mouseLocation(), deskPointer) << "no real pointer: the desk's";
  source->real = Point{1500, 300};
  EXPECT_EQ(server.mouseLocation(), (Point{1500, 300}));
  source->listed.clear();
  EXPECT_FALSE(server.screen(0x51ab)) << "read anew each time";
  server.setScreenSource(nullptr);
  EXPECT_TRUE(server.screen(1));
  EXPECT_EQ(server.mouseLocation(), deskPointer);
}

// Where nothing blends opacity, an overlay shows that share of its rows, spread evenly.
TEST(ServerWindows, WithoutBlendingAnOverlayShowsItsShareOfRowsSpreadEvenly) {
  // Rectangles of a QRegion do not overlap, so their areas can simply be added up.
  const auto area = [](const QRegion& region) {
    long sum = 0;
    for (const QRect& rect : region) sum += long(rect.width()) * rect.height();
    return sum;
  };
  for (const double share : {0.0, 0.1, 0.25, 0.5, 0.9, 1.0}) {
    const QRegion rows = ServerWindow::screenedRows(200, 1000, share);
    // The tolerance of 200 is the area of a single row, since only whole rows can be shown: a
    // share of 0.25 must give 250 rows, give or take one.
    EXPECT_NEAR(double(area(rows)), 200 * 1000 * share, 200) << share;
    // No band of ten rows is without a shown row once a tenth of them shows.
    if (share >= 0.1) {
      // Guards against showing the right number of rows in one block, which would pass the area
      // check above.
      for (int y = 0; y + 10 <= 1000; y += 10) {
        EXPECT_FALSE(rows.intersected(QRect(0, y, 200, 10)).isEmpty()) << share;
      }
    }
    for (const QRect& rect : rows) EXPECT_EQ(rect.width(), 200) << "whole rows";
  }
  EXPECT_TRUE(ServerWindow::screenedRows(0, 100, 0.5).isEmpty());
}

// A window that window cycling ignores is none of its own: the window manager leaves it alone.
TEST(ServerWindows, OnlyWindowsThatCyclingIgnoresBypassTheWindowManager) {
  // The flags are read from the real Qt widget, and neither window has to be shown for them to be
  // set.
  DeskState desk(deskWith(panelAndMonitor));
  WindowServer server(desk);
  ServerWindow overlay(server), panel(server);
  overlay.configure(1000, 337, false, true);
  panel.configure(3, CollectionBehavior::fullScreenAuxiliary, true, false);
  EXPECT_TRUE(overlay.windowFlags().testFlag(Qt::BypassWindowManagerHint));
  EXPECT_TRUE(overlay.windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_FALSE(panel.windowFlags().testFlag(Qt::BypassWindowManagerHint));
  EXPECT_FALSE(panel.windowFlags().testFlag(Qt::WindowTransparentForInput));
}

// A notched panel showing the shorter mode of a notch pair has the housing outside its picture:
// its screen reports no inset and the ordinary menu bar. Other modes keep the inset.
TEST(Screens, TheShorterModeOfANotchPairReportsNoInset) {
  DeskState desk(deskWith(R"("displays": [
    {"id": 1, "builtIn": true, "screenName": "Panel", "notch": {"leftAreaWidth": 655, "rightAreaWidth": 655, "safeAreaTop": 32},
     "modes": [{"id": 1, "width": 1512, "height": 982, "pixelWidth": 3024, "pixelHeight": 1964},
               {"id": 2, "width": 1512, "height": 945, "pixelWidth": 3024, "pixelHeight": 1890},
               {"id": 3, "width": 1512, "height": 945},
               {"id": 4, "width": 1512, "height": 870, "pixelWidth": 3024, "pixelHeight": 1740},
               {"id": 5, "width": 1800, "height": 1169, "pixelWidth": 3600, "pixelHeight": 2338}]},
    {"id": 2, "origin": [1512, 0], "screenName": "Monitor",
     "modes": [{"id": 6, "width": 1512, "height": 982}, {"id": 7, "width": 1512, "height": 945}]}])"));
  // One server serves all the modes below; it has to notice each change of the current mode by
  // itself.
  WindowServer server(desk);
  struct Case {
    std::int32_t mode;
    double inset;  // of the panel
  };
  // 945 of 982 is a notch pair; 870 is too short beside either; 945 without HiDPI has no taller twin.
  for (const auto& c : {Case{1, 32}, Case{2, 0}, Case{3, 32}, Case{4, 32}, Case{5, 32}}) {
    desk.modify([&](Desk& live, auto&) { live.display(1)->currentMode = c.mode; });
    const auto panel = server.screen(1);
    ASSERT_TRUE(panel) << c.mode;
    EXPECT_EQ(panel->safeAreaInsets.top, c.inset) << c.mode;
    EXPECT_EQ(panel->notchArea.has_value(), c.inset > 0) << c.mode;
    EXPECT_EQ(panel->auxiliaryTopLeftArea.has_value(), c.inset > 0) << c.mode;
    // With the inset gone the menu bar falls back to 24 points, the same height as on a screen
    // without a notch.
    EXPECT_EQ(panel->visibleFrame.minY(), c.inset > 0 ? c.inset : 24) << c.mode;
  }
  // Without a housing the same pair is only two modes.
  desk.modify([](Desk& live, auto&) { live.display(2)->currentMode = 7; });
  EXPECT_EQ(server.screen(2)->safeAreaInsets, EdgeInsets{});
}

TEST(Screens, HiddenMenuBarLeavesTheWholeFrameVisible) {
  DeskState desk(deskWith(std::string(panelAndMonitor) + R"(, "menuBar": {"hidden": true})"));
  const auto panel = WindowServer(desk).screen(1);
  ASSERT_TRUE(panel);
  // Holds although this panel has a notch: hiding the menu bar also gives back the 32 points
  // beside the notch.
  EXPECT_EQ(panel->visibleFrame, panel->frame);
}

TEST(Screens, MenuBarWithoutAPositiveHeightMakesTheDeskUnreadable) {
  // Covers zero, a negative height, a number where a boolean belongs and an array where an object
  // belongs. Each is refused while parsing, before any server exists.
  for (const char* menuBar : {R"({"height": 0})", R"({"height": -3})", R"({"hidden": 1})", "[]"})
    EXPECT_THROW(deskWith(std::string(R"("menuBar": )") + menuBar), DecodingError) << menuBar;
}

TEST(WindowServer, PointerStartsInTheMiddleOfTheFirstScreen) {
  DeskState desk(deskWith(panelAndMonitor));
  WindowServer server(desk);
  // Half of the panel's 1512 × 982. The monitor has no part in it.
  EXPECT_EQ(server.mouseLocation(), (Point{756, 491}));
  server.movePointer({2000, 10});
  EXPECT_EQ(server.mouseLocation(), (Point{2000, 10}));
}

TEST(WindowServer, TheActivationPolicyStartsUnsetAndEachChangeIsJournalled) {
  DeskState desk(deskWith(panelAndMonitor));
  WindowServer server(desk);
  EXPECT_EQ(server.activationPolicy(), std::nullopt);
  // The first setting counts as a change even though nothing was in force before, so it is
  // journalled.
  server.setActivationPolicy(ActivationPolicy::accessory);
  server.setActivationPolicy(ActivationPolicy::accessory);  // in force already: nothing
  server.setActivationPolicy(ActivationPolicy::regular);
  EXPECT_EQ(server.activationPolicy(), ActivationPolicy::regular);
  EXPECT_EQ(desk.journal(), (std::vector<std::string>{"activation policy accessory", "activation policy regular"}));
}

TEST(WindowServer, BecomingActiveAndQuitRequestsReachTheirHooks) {
  DeskState desk(deskWith(panelAndMonitor));
  WindowServer server(desk);
  int activations = 0;
  std::vector<bool> quits;
  // The hooks capture locals by reference, so these have to outlive any call the server makes to
  // them.
  server.onApplicationActivated = [&] { ++activations; };
  server.onQuitRequest = [&](bool withReason) { quits.push_back(withReason); };
  server.activateApplication();
  server.activateApplication();  // active already
  EXPECT_EQ(activations, 1);
  // Gives up the active state, which makes the next activation a real change that calls the hook
  // again.
  server.activateOtherApplication();
  server.activateApplication();
  EXPECT_EQ(activations, 2);
  // Called without an argument, the request reports that it has no reason.
  server.requestQuit();
  server.requestQuit(true);
  EXPECT_EQ(quits, (std::vector<bool>{false, true}));
}

// A window that accepts key status and records what the server sends it, keeping key equivalents
// apart from ordinary key presses so that a test can tell which route a press took.
class KeyWindow : public ServerWindow {
 public:
  using ServerWindow::ServerWindow;
  // Without this override the window could not become key, as the plain window in a later test
  // shows.
  bool canBecomeKey() const override { return true; }
  void keyDown(const KeyPress& press) override { keys.push_back(press.key); }
  bool performKeyEquivalent(const KeyPress& press) override {
    equivalents.push_back(press.key);
    return handlesEquivalents;
  }
  std::vector<int> keys;
  std::vector<int> equivalents;
  // The answer given to the server: true ends the search at this window, false passes the press on
  // to the menus.
  bool handlesEquivalents = true;
};

TEST(WindowServer, WindowsAreOrderedByLevelThenByTheirLastOrderingFront) {
  DeskState desk(deskWith(panelAndMonitor));
  WindowServer server(desk);
  ServerWindow low(server), high(server), other(server);
  high.setLevel(1001);
  low.setLevel(23);
  other.setLevel(23);
  // Low goes to the front before other at the same level 23, so other ends up above it. High was
  // ordered first but stays on top through its level.
  for (auto* window : {&high, &low, &other}) window->orderFrontRegardless();
  EXPECT_EQ(server.orderedWindows(), (std::vector<ServerWindow*>{&high, &other, &low}));
  // Ordering to the front moves a window only within its own level: low passes other but not high.
  low.orderFrontRegardless();
  EXPECT_EQ(server.orderedWindows(), (std::vector<ServerWindow*>{&high, &low, &other}));
  other.closeWindow();
  EXPECT_EQ(server.orderedWindows(), (std::vector<ServerWindow*>{&high, &low}));
  EXPECT_TRUE(low.isVisible());
  EXPECT_FALSE(other.isVisible());
}

TEST(WindowServer, CaptureShowsOnlyWindowsThatAreNotExcludedAndOverlapTheArea) {
  DeskState desk(deskWith(panelAndMonitor));
  WindowServer server(desk);
  ServerWindow shared(server), excluded(server), elsewhere(server);
  excluded.setSharingType(WindowSharing::none);
  shared.setFrame(Rect(0, 0, 1512, 982), true);
  excluded.setFrame(Rect(0, 0, 1512, 982), true);
  // Begins exactly at the captured area's right edge, x = 1512; touching an edge does not count as
  // overlapping.
  elsewhere.setFrame(Rect(1512, 0, 1920, 1080), true);
  for (auto* window : {&shared, &excluded, &elsewhere}) window->orderFrontRegardless();
  EXPECT_EQ(server.capturedWindows(Rect(0, 0, 1512, 982)), std::vector<ServerWindow*>{&shared});
  EXPECT_EQ(shared.geometry(), QRect(0, 0, 1512, 982));  // the real widget follows the frame
}

TEST(WindowServer, KeysGoToTheKeyWindowOnlyWhileTheApplicationIsActive) {
  DeskState desk(deskWith(panelAndMonitor));
  WindowServer server(desk);
  KeyWindow window(server);
  // The window is asked to become key while another application is active. The request is
  // remembered: once this application is activated the window is key without asking again.
  window.makeKeyAndOrderFront();
  EXPECT_EQ(server.pressKey({Qt::Key_A, Qt::NoModifier, "a"}), WindowServer::KeyRoute::otherApplication);
  server.activateApplication();
  EXPECT_TRUE(window.isKeyWindow());
  EXPECT_EQ(server.pressKey({Qt::Key_A, Qt::NoModifier, "a"}), WindowServer::KeyRoute::keyDown);
  EXPECT_EQ(window.keys, std::vector<int>{Qt::Key_A});
  server.activateOtherApplication();
  // Deactivation leaves no key window at all, so the press that follows cannot reach the window.
  EXPECT_EQ(server.keyWindow(), nullptr);
  EXPECT_EQ(server.pressKey({Qt::Key_B, Qt::NoModifier, "b"}), WindowServer::KeyRoute::otherApplication);
  EXPECT_EQ(window.keys.size(), 1u);
}

TEST(WindowServer, KeyEquivalentsReachTheKeyWindowBeforeTheMenus) {
  DeskState desk(deskWith(panelAndMonitor));
  WindowServer server(desk);
  KeyWindow window(server);
  server.activateApplication();
  window.makeKeyAndOrderFront();
  // Control marks the press as a key equivalent. The window is asked first and here accepts it, so
  // the menus are not tried.
  EXPECT_EQ(server.pressKey({Qt::Key_Q, Qt::ControlModifier, "q"}), WindowServer::KeyRoute::keyEquivalent);
  window.handlesEquivalents = false;
  EXPECT_EQ(server.pressKey({Qt::Key_W, Qt::ControlModifier, "w"}), WindowServer::KeyRoute::menu);
  // Both presses were offered to the window, including the one it declined, and neither came in as
  // an ordinary key.
  EXPECT_EQ(window.equivalents, (std::vector<int>{Qt::Key_Q, Qt::Key_W}));
  EXPECT_TRUE(window.keys.empty());
}

TEST(WindowServer, PlainWindowCannotBecomeKeyAndClosingTheKeyWindowLeavesNone) {
  DeskState desk(deskWith(panelAndMonitor));
  WindowServer server(desk);
  server.activateApplication();
  ServerWindow plain(server);
  // The request is not an error for a window that cannot become key; the server just keeps having
  // none.
  plain.makeKeyAndOrderFront();
  EXPECT_EQ(server.keyWindow(), nullptr);
  {
    KeyWindow key(server);
    key.makeKeyAndOrderFront();
    EXPECT_EQ(server.keyWindow(), &key);
    key.closeWindow();
    EXPECT_EQ(server.keyWindow(), nullptr);
    // Made key again after being closed, so that the end of the block destroys a window that is
    // still key. The server must then drop its pointer, or it would be left dangling.
    key.makeKeyAndOrderFront();
  }
  EXPECT_EQ(server.keyWindow(), nullptr);  // a destroyed window leaves the server
  EXPECT_EQ(server.windows(), std::vector<ServerWindow*>{&plain});
}

TEST(WindowServer, WindowSettingsAreKept) {
  DeskState desk(deskWith(panelAndMonitor));
  WindowServer server(desk);
  ServerWindow window(server);
  window.setAlphaValue(0.72);
  window.setIgnoresMouseEvents(true);
  window.setHasShadow(false);
  window.setOpaque(false);
  window.setBackgroundColor(Qt::black);
  window.setCollectionBehavior(CollectionBehavior::canJoinAllSpaces | CollectionBehavior::stationary);
  window.setAnimationBehavior(AnimationBehavior::none);
  // Shown only after the settings are made, so the checks below also cover that showing the window
  // does not reset them.
  window.orderFrontRegardless();
  EXPECT_DOUBLE_EQ(window.alphaValue(), 0.72);
  EXPECT_TRUE(window.ignoresMouseEvents());
  EXPECT_TRUE(window.testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(window.isVisible());  // changing flags keeps a shown window shown
  EXPECT_FALSE(window.hasShadow());
  // The union of the two behaviours set above, as a plain bit mask.
  EXPECT_EQ(window.collectionBehavior(), 17u);
  EXPECT_EQ(window.animationBehavior(), 2);
  // Not a number passes neither a lower nor an upper bound check, so it needs a case of its own;
  // it becomes 0, fully transparent.
  window.setAlphaValue(std::nan(""));
  EXPECT_EQ(window.alphaValue(), 0);
}

}  // namespace
}  // namespace tarnivox

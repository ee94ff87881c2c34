// The Dock icon follows the user's choice and the main window, on a virtual clock: the regular
// policy at once, the accessory one 0.3 s after it was called for and only if it still is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <memory>

#include "App/DockPresence.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs DockPresence over a window server on a one-display desk, with real Qt windows and a virtual
// clock. A test sets the stored mode and the windows first and only then calls `create()`, since
// the presence decides as it is built. Two things move independently afterwards: `events()`
// delivers what Qt has queued, while `clock.advance()` runs the hide delay. Results are read from
// the server's policy, the log, the settings and the desk's journal, which shows how often a
// policy was set.
class Dock : public ::testing::Test {
 protected:
  Dock()
      : desk(DeskFile::parse(R"({"displays": [{"id": 1, "builtIn": true, "main": true, "screenName": "Panel",
                                  "modes": [{"id": 1, "width": 1512, "height": 982}]}]})",
                             "/tmp")),
        server(desk) {
    // DockPresence is handed only the settings, the clock and the server, never this window. The
    // name is what tells it from the unnamed `other` that a test opens beside it.
    window->setObjectName(QStringLiteral("main"));
  }
  // Ends the presence while the window, server, settings and clock are all still alive.
  ~Dock() override { presence.reset(); }

  // Kept out of the constructor so that a test can prepare the stored mode, the windows and the
  // server's policy beforehand.
  void create() {
    presence = std::make_unique<DockPresence>(defaults, clock, server);
    events();
  }
  // Several rounds, because handling one event may queue another. The virtual clock stands still
  // here, so a pending hide stays pending.
  static void events() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // Keeps the policy lines alone, in order. A policy set twice would show up as two lines, which
  // reading the current policy could not reveal.
  std::vector<std::string> policyJournal() const {
    std::vector<std::string> lines;
    for (const auto& line : desk.journal())
      if (line.starts_with("activation policy")) lines.push_back(line);
    return lines;
  }

  // The order matters: `server` is built from `desk`, and members are destroyed in reverse.
  VirtualClock clock;
  MemorySettingsStore defaults;
  DeskState desk;
  WindowServer server;
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  ScopedLogCapture logs;
  std::unique_ptr<DockPresence> presence;
};

TEST_F(Dock, NeverHidesTheIcon0Point3SecondsLaterEvenWithTheWindowOpen) {
  defaults.setValue(DockPresence::defaultsKey, PropertyValue(std::string("never")));
  window->show();
  create();
  EXPECT_EQ(server.activationPolicy(), std::nullopt);
  // 299 ms is one short of the delay; the next 1 ms makes exactly 300, when the policy must
  // already have changed.
  clock.advance(299ms);
  EXPECT_EQ(server.activationPolicy(), std::nullopt);
  clock.advance(1ms);
  EXPECT_EQ(server.activationPolicy(), ActivationPolicy::accessory);
  EXPECT_THAT(logs.messages("Dock"), ElementsAre("Activation policy → accessory"));
}

TEST_F(Dock, AlwaysShowsTheIconAtOnceActivatesAndRaisesTheMainWindow) {
  window->show();
  QWidget other;
  other.show();
  other.activateWindow();
  defaults.setValue(DockPresence::defaultsKey, PropertyValue(std::string("never")));
  create();
  // Well past the 300 ms, so the policy is accessory and the later switch to `always` is a real
  // change.
  clock.advance(1s);
  ASSERT_EQ(server.activationPolicy(), ActivationPolicy::accessory);
  ASSERT_FALSE(server.isApplicationActive());
  other.activateWindow();
  events();
  ASSERT_EQ(QApplication::activeWindow(), &other);

  presence->setMode(DockIconMode::always);
  // Checked before any events run: the policy and the server's activation change inside `setMode`,
  // while Qt's active window is checked only after `events()`.
  EXPECT_EQ(server.activationPolicy(), ActivationPolicy::regular);
  EXPECT_TRUE(server.isApplicationActive());
  events();
  EXPECT_EQ(QApplication::activeWindow(), window.get());
  EXPECT_EQ(defaults.stringValue(DockPresence::defaultsKey), "always");
}

// The main window just opened and active already is left as it is: raised and activated again it
// would look the same, and on X11 the activation waits for a round trip to the server.
TEST_F(Dock, AnActiveMainWindowIsNotBroughtForwardAgain) {
  // Qt sends a widget ZOrderChange when it is raised, so counting those counts raises. Returning
  // false lets each event go on to the window.
  struct Raises : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::ZOrderChange) ++count;
      return false;
    }
  } raises;
  window->show();
  window->activateWindow();
  events();
  ASSERT_EQ(QApplication::activeWindow(), window.get());
  // Installed only once the window is up and active, so that nothing from opening it is counted.
  window->installEventFilter(&raises);
  create();
  ASSERT_EQ(server.activationPolicy(), ActivationPolicy::regular);
  EXPECT_TRUE(server.isApplicationActive());
  EXPECT_EQ(raises.count, 0);
  EXPECT_EQ(QApplication::activeWindow(), window.get());
  window->removeEventFilter(&raises);
}

TEST_F(Dock, ClosingAndReopeningTheWindowWithinTheDelayKeepsTheIcon) {
  window->show();
  create();
  ASSERT_EQ(server.activationPolicy(), ActivationPolicy::regular);
  // Closing only hides this widget, so the same object can be shown again below.
  window->close();
  events();
  EXPECT_TRUE(presence->hidePending());
  clock.advance(200ms);
  window->show();
  events();
  EXPECT_FALSE(presence->hidePending());
  // Far beyond the first deadline: a hide that had survived the reopening would fire here.
  clock.advance(1s);
  EXPECT_EQ(server.activationPolicy(), ActivationPolicy::regular);
  EXPECT_THAT(policyJournal(), ElementsAre("activation policy regular"));

  // Closed for good: the icon goes once, 0.3 s after the first of several notices.
  window->close();
  events();
  clock.advance(100ms);
  window->hide();
  window->setWindowState(Qt::WindowNoState);
  events();
  // 100 + 200 = 300 ms since the close. Had the calls in between restarted the delay, the icon
  // would go only at 400 ms.
  clock.advance(200ms);
  EXPECT_EQ(server.activationPolicy(), ActivationPolicy::accessory);
  EXPECT_FALSE(presence->hidePending());
  clock.advance(1s);
  EXPECT_THAT(policyJournal(), ElementsAre("activation policy regular", "activation policy accessory"));
}

TEST_F(Dock, AMinimisedMainWindowCountsAsOpen) {
  window->showMinimized();
  create();
  EXPECT_TRUE(presence->hasOpenWindow());
  // Outlasts the delay, so a hide wrongly scheduled for the minimised window would show in the
  // policy.
  clock.advance(1s);
  EXPECT_EQ(server.activationPolicy(), ActivationPolicy::regular);
}

TEST_F(Dock, APolicyAlreadyInForceLogsNothingAndDoesNotActivate) {
  window->show();
  // Set by the test itself, so the presence finds the policy it wants already there. Activation
  // goes with a change of policy, not with each decision.
  server.setActivationPolicy(ActivationPolicy::regular);
  create();
  presence->setMode(DockIconMode::whenWindowOpen);  // the same mode again: stored again, decided again
  EXPECT_THAT(logs.messages("Dock"), IsEmpty());
  EXPECT_FALSE(server.isApplicationActive());
  EXPECT_EQ(defaults.stringValue(DockPresence::defaultsKey), "whenWindowOpen");
}

TEST_F(Dock, AnUnknownStoredModeReadsAsWhenWindowOpenAndStaysStored) {
  defaults.setValue(DockPresence::defaultsKey, PropertyValue(std::string("sometimes")));
  create();
  EXPECT_EQ(presence->mode(), DockIconMode::whenWindowOpen);
  clock.advance(1s);
  EXPECT_EQ(server.activationPolicy(), ActivationPolicy::accessory);  // no window open
  // Falling back to a known mode does not write it back; the stored text is left alone.
  EXPECT_EQ(defaults.stringValue(DockPresence::defaultsKey), "sometimes");
}

TEST_F(Dock, ChangingTheModeIsObservedOnlyWhenItDiffers) {
  create();
  int changes = 0;
  QObject::connect(presence.get(), &DockPresence::modeChanged, [&] { ++changes; });
  // Nothing is stored, so the mode is `whenWindowOpen` already and this emits nothing. Of the
  // three calls only the first `never` differs, hence 1.
  presence->setMode(DockIconMode::whenWindowOpen);
  presence->setMode(DockIconMode::never);
  presence->setMode(DockIconMode::never);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(presence->mode(), DockIconMode::never);
}

}  // namespace
}  // namespace tarnivox

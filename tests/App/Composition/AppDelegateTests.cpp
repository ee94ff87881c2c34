// The first copy's delegate over the composed application: what the end of launch shows and logs,
// and links handed to it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QEvent>
#include <QWidget>

#include <map>
#include <optional>

#include "App/AppDelegate.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "CompositionDesk.hpp"
#include "Entities/Settings/MenuBarIcon.hpp"
#include "Screens/MainWindow/MainWindowScreen.hpp"
#include "Screens/MainWindow/MainWindowSidebar.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// What the main window shows when it first comes up: the summaries of the sidebar's rows, and
// whether the commands' readiness gate (the displays' levels read) was open by then.
class FirstShow : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && shown == 0 && watched->objectName() == "main")
      if (auto* screen = qobject_cast<MainWindowScreen*>(watched)) {
        ++shown;
        for (auto* view : screen->sidebar()->rowViews()) summaries[view->row().title] = view->row().summary;
        gateOpen = gate && gate->isOpen();
      }
    return false;
  }

  const ReadinessGate* gate = nullptr;
  int shown = 0;
  std::map<QString, QString> summaries;
  bool gateOpen = false;
};

class Delegate : public testing::CompositionDesk {
 protected:
  using CompositionDesk::CompositionDesk;

  void launch(const std::vector<std::string>& links = {}) {
    build();
    firstShow.gate = &app->commands().ready();
    QCoreApplication::instance()->installEventFilter(&firstShow);
    delegate = std::make_unique<AppDelegate>(*app, clock, defaults, [this] { ++terminations; });
    if (!links.empty()) delegate->open(links);
    delegate->didFinishLaunching();
  }
  // Launched, and the main window up once the displays have been read.
  void launchAndPresent() {
    launch();
    ASSERT_TRUE(settle([&] { return delegate->mainWindow() && delegate->mainWindow()->isVisible(); }));
  }
  void TearDown() override {
    QCoreApplication::instance()->removeEventFilter(&firstShow);
    delegate.reset();
  }

  FirstShow firstShow;
  std::unique_ptr<AppDelegate> delegate;
  int terminations = 0;
};

TEST_F(Delegate, APlainLaunchShowsTheMainWindowOnceWithTheDisplaysLevels) {
  launch();
  // Nothing of the window is built while the displays are being read.
  EXPECT_EQ(delegate->mainWindow(), nullptr);
  ASSERT_TRUE(settle([&] { return delegate->mainWindow() && delegate->mainWindow()->isVisible(); }));
  EXPECT_EQ(delegate->mainWindow()->objectName(), "main");
  EXPECT_FALSE(delegate->launchedByURL());
  // Its first showing already holds the levels: the monitor's over DDC/CI among them.
  EXPECT_EQ(firstShow.shown, 1);
  EXPECT_TRUE(firstShow.gateOpen);
  EXPECT_THAT(firstShow.summaries["Studio Monitor"].toStdString(), HasSubstr(testing::percent(50).toStdString()));
}

TEST_F(Delegate, ALaunchByLinkRunsItAndLeavesTheMainWindowClosed) {
  launch({"tarnivox://open/nowhere"});
  EXPECT_TRUE(delegate->launchedByURL());
  // The executor received the link: it reports the one it cannot read.
  EXPECT_TRUE(settle([&] {
    const auto messages = logs.messages("Commands");
    return std::find(messages.begin(), messages.end(), "Ignored URL tarnivox://open/nowhere") != messages.end();
  }));
  // Not even once the displays have been read.
  ASSERT_TRUE(settle([&] { return app->commands().ready().isOpen(); }));
  runFor(AppCommandExecutor::readinessTimeout);
  EXPECT_EQ(delegate->mainWindow(), nullptr);
  EXPECT_EQ(firstShow.shown, 0);
}

// A monitor on a bus that holds every transfer for a minute: the displays' levels are late.
class SlowMonitorDelegate : public Delegate {
 protected:
  SlowMonitorDelegate() : Delegate(testing::slowMonitorDeskText()) {}
  void TearDown() override {
    finishExchanges();
    Delegate::TearDown();
  }
};

TEST_F(SlowMonitorDelegate, CommandsAnswerBeforeTheWindowIsBuiltWhichWaitsNoLongerThanTheCommandsDo) {
  launch();
  // A command that needs no display values is answered while the displays are still being read,
  // before anything of the window is built.
  std::optional<ControlProtocol::Reply> reply;
  auto listing = testing::keepReply(app->commands().handle(std::vector<std::string>{"list"}), &reply);
  ASSERT_TRUE(settle([&] { return reply.has_value(); }));
  EXPECT_EQ(reply->status, 0);
  EXPECT_EQ(delegate->mainWindow(), nullptr);
  // The window waits for the levels as long as a command would, then comes up without them.
  runFor(AppCommandExecutor::readinessTimeout - 100ms);
  EXPECT_EQ(delegate->mainWindow(), nullptr);
  ASSERT_TRUE(settle([&] { return delegate->mainWindow() && delegate->mainWindow()->isVisible(); }));
  EXPECT_FALSE(firstShow.gateOpen);
}

TEST_F(Delegate, AWindowAskedForDuringTheReadComesUpAtOnceAndIsNotShownAgain) {
  launch();
  delegate->reopen();
  ASSERT_NE(delegate->mainWindow(), nullptr);
  ASSERT_TRUE(settle([&] { return delegate->mainWindow()->isVisible(); }));  // and brought to the front
  ASSERT_FALSE(app->commands().ready().isOpen());
  // Put away before the displays have been read: it stays away.
  delegate->closeMainWindow();
  ASSERT_TRUE(settle([&] { return app->commands().ready().isOpen(); }));
  runFor(AppCommandExecutor::readinessTimeout);
  EXPECT_FALSE(delegate->mainWindow()->isVisible());
  EXPECT_EQ(firstShow.shown, 1);
}

TEST_F(Delegate, AskingForTheMainWindowAgainBringsItBack) {
  launchAndPresent();
  delegate->closeMainWindow();
  EXPECT_FALSE(delegate->mainWindow()->isVisible());
  delegate->reopen();
  EXPECT_TRUE(delegate->mainWindow()->isVisible());
}

TEST_F(Delegate, TheWindowsQuitKeysPutTheApplicationAwayOrQuitIt) {
  launchAndPresent();
  const auto actions = delegate->mainWindow()->actions();
  const auto find = [&](const QString& text) {
    const auto it = std::find_if(actions.begin(), actions.end(), [&](QAction* a) { return a->text() == text; });
    return it == actions.end() ? nullptr : *it;
  };
  auto* putAway = find("Убрать в системный трей");
  auto* quit = find("Завершить Tarnivox");
  ASSERT_NE(putAway, nullptr);
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(putAway->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q));

  putAway->trigger();
  EXPECT_FALSE(delegate->mainWindow()->isVisible());
  EXPECT_EQ(terminations, 0);
  quit->trigger();
  EXPECT_EQ(terminations, 1);
}

TEST_F(Delegate, WithTheMenuBarIconOffTheLaunchSaysSo) {
  defaults.setValue(MenuBarIcon::defaultsKey, PropertyValue(false));
  launch();
  EXPECT_THAT(logs.messages("App"), Contains("Menu bar icon is off («Основные»)"));
  EXPECT_EQ(delegate->statusItem(), nullptr);
}

TEST_F(Delegate, QuittingWithoutABaselineEndsTheRunAtOnceAndOnlyOnce) {
  launch();
  delegate->requestTermination();
  delegate->requestTermination();
  EXPECT_EQ(terminations, 1);
}

}  // namespace
}  // namespace tarnivox

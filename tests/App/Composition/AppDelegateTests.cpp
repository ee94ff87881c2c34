// The first copy's delegate over the composed application: what the end of launch shows and logs,
// and links handed to it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QWidget>

#include "App/AppDelegate.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "CompositionDesk.hpp"
#include "Entities/Settings/MenuBarIcon.hpp"

namespace tarnivox {
namespace {

using ::testing::Contains;
using ::testing::Not;

class Delegate : public testing::CompositionDesk {
 protected:
  void launch(const std::vector<std::string>& links = {}) {
    build();
    delegate = std::make_unique<AppDelegate>(*app, clock, defaults, [this] { ++terminations; });
    if (!links.empty()) delegate->open(links);
    delegate->didFinishLaunching();
  }
  void TearDown() override { delegate.reset(); }

  std::unique_ptr<AppDelegate> delegate;
  int terminations = 0;
};

TEST_F(Delegate, APlainLaunchShowsTheMainWindow) {
  launch();
  ASSERT_NE(delegate->mainWindow(), nullptr);
  EXPECT_TRUE(delegate->mainWindow()->isVisible());
  EXPECT_EQ(delegate->mainWindow()->objectName(), "main");
  EXPECT_FALSE(delegate->launchedByURL());
}

TEST_F(Delegate, ALaunchByLinkRunsItAndLeavesTheMainWindowClosed) {
  launch({"tarnivox://open/nowhere"});
  EXPECT_TRUE(delegate->launchedByURL());
  EXPECT_FALSE(delegate->mainWindow()->isVisible());
  // The executor received the link: it reports the one it cannot read.
  EXPECT_TRUE(settle([&] {
    const auto messages = logs.messages("Commands");
    return std::find(messages.begin(), messages.end(), "Ignored URL tarnivox://open/nowhere") != messages.end();
  }));
}

TEST_F(Delegate, AskingForTheMainWindowAgainBringsItBack) {
  launch();
  delegate->closeMainWindow();
  EXPECT_FALSE(delegate->mainWindow()->isVisible());
  delegate->reopen();
  EXPECT_TRUE(delegate->mainWindow()->isVisible());
}

TEST_F(Delegate, TheWindowsQuitKeysPutTheApplicationAwayOrQuitIt) {
  launch();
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

// The automation surfaces in the composition root: the widget snapshot follows the application
// and is uncovered at quit, a saved preset changes the shortcut phrases, and the actions find the
// executor and the Focus relay.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include "App/AppComposition.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "App/Intents/AppIntents.hpp"
#include "App/Intents/IntentsBusService.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Platform/Presets/JSONPresetStore.hpp"
#include "Platform/Widgets/WidgetStore.hpp"
#include "CompositionDesk.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

using Composition = testing::CompositionDesk;

TEST_F(Composition, TheWidgetSnapshotFollowsTheDisplaysAndIsUncoveredAtQuit) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  // Written at creation, then 3 s after the displays came.
  ASSERT_TRUE(settle([&] { return WidgetStore::load(widgetSnapshot()).displays.size() == 3; }));
  auto snapshot = WidgetStore::load(widgetSnapshot());
  EXPECT_EQ(snapshot.displays[0].id, "1552-41010-0");
  EXPECT_TRUE(snapshot.presets.empty());

  bool done = false;
  auto blackout = [](AppCommandExecutor& commands, bool* finished) -> QCoro::Task<void> {
    co_await commands.run(AppCommand::blackout("1552-41010-0", AppCommand::Switch::on));
    *finished = true;
  }(app->commands(), &done);
  ASSERT_TRUE(settle([&] { return done && WidgetStore::load(widgetSnapshot()).displays[0].blackout; }));

  app->willTerminate();
  snapshot = WidgetStore::load(widgetSnapshot());
  ASSERT_EQ(snapshot.displays.size(), 3u);
  for (const auto& display : snapshot.displays) EXPECT_FALSE(display.blackout) << display.id;
}

// The launch's window comes up as the commands' gate opens; the widgets' first snapshot, a file
// written through to the disk, waits for that window's first frame and holds the loaded displays.
TEST_F(Composition, TheWidgetsFirstSnapshotFollowsTheLaunchWindowsFirstFrame) {
  struct FirstPaint : QObject {
    std::filesystem::path file;
    std::optional<bool> snapshotWritten;  // when the window was first drawn
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint && !snapshotWritten) snapshotWritten = std::filesystem::exists(file);
      return false;
    }
  } paint;
  paint.file = widgetSnapshot();
  build();
  std::unique_ptr<QWidget> window;
  auto launch = [](AppComposition& app, std::unique_ptr<QWidget>& shown, QObject& filter) -> QCoro::Task<void> {
    co_await app.commands().ready().wait(AppCommandExecutor::readinessTimeout);
    shown.reset(app.mainWindow());
    shown->installEventFilter(&filter);
    shown->show();
  }(*app, window, paint);
  ASSERT_TRUE(settle([&] { return paint.snapshotWritten.has_value(); }));
  EXPECT_FALSE(*paint.snapshotWritten) << "the snapshot was written before the window's first frame";
  ASSERT_TRUE(settle([&] { return std::filesystem::exists(widgetSnapshot()); }));
  const auto snapshot = WidgetStore::load(widgetSnapshot());
  ASSERT_EQ(snapshot.displays.size(), 3u);
  for (const auto& display : snapshot.displays) EXPECT_TRUE(display.brightness.has_value()) << display.id;
  window.reset();
}

TEST_F(Composition, ASavedPresetChangesTheShortcutPhrases) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  int changes = 0;
  QObject::connect(&app->intents(), &IntentsBusService::ShortcutsChanged, [&] { ++changes; });
  app->presets().saveCurrent("Вечер");
  EXPECT_EQ(changes, 1);
}

TEST_F(Composition, TheActionsFindTheExecutorAndTheFocusRelay) {
  build();
  EXPECT_EQ(app->intentDependencies().executor(), &app->commands());
  ASSERT_NE(app->intentDependencies().focusRelay(), nullptr);
  EXPECT_TRUE(app->intentDependencies().focusRelay()->onChange);
}

// Start-up hands the rules the Focus filter's value, off while none can be read: a rule for Focus
// off that also fires at launch applies its preset, one for Focus on does not.
TEST_F(Composition, StartUpTellsTheRulesThatFocusIsOff) {
  struct Case {
    const char* name;
    bool focusOn;
  };
  for (const auto& test : {Case{"a rule for Focus on", true}, Case{"a rule for Focus off", false}}) {
    SCOPED_TRACE(test.name);
    const auto presetID = *Uuid::parse("00000000-0000-0000-0000-000000000002");
    DisplaySettings dim;
    dim.brightness = 0.2f;
    JSONPresetStore(dir.path("support/Tarnivox/presets.json"))
        .save({Preset{presetID, "Фокус", {{"7789-300-33", dim}}}},
              {Rule(*Uuid::parse("00000000-0000-0000-0000-000000000010"), true, RuleTrigger::focus(test.focusOn),
                    presetID, std::nullopt, true)});
    build();
    ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
    if (test.focusOn) {
      runFor(5s);
      EXPECT_FALSE(app->presets().activePresetID());
    } else {
      EXPECT_TRUE(settle([&] { return app->presets().activePresetID() == presetID; }));
    }
    finishExchanges();
    app.reset();
    steps.clear();
  }
}

}  // namespace
}  // namespace tarnivox

// The studio in the running application: composed only over a compositor and a Dock; a preset
// with the studio on for the monitor starts it there and is applied whole, commands' windows
// then leave the monitor, the display groups leave the tiles out, and quitting stops it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "App/AppComposition.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "Entities/Preset/Preset.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/ProtectConfiguration/LayoutAnchorModel.hpp"
#include "Features/RestoreConfiguration/RestoreModel.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Platform/Presets/JSONPresetStore.hpp"
#include "Support/Doubles/FakePictureServices.hpp"
#include "CompositionDesk.hpp"

namespace tarnivox {
namespace {

// The id and the hardware key must name the same monitor of the desk: the preset stores its
// settings under the key, and the tests then expect the studio on the id.
constexpr DisplayID monitor = 2;
constexpr char monitorKey[] = "4268-200-22";

class StudioComposition : public testing::CompositionDesk {
 protected:
  // GoogleTest calls this before it destroys the fixture, so the fakes below still exist while the
  // exchanges finish.
  void TearDown() override { finishExchanges(); }
  // Starts the command, then settles until its reply has been stored. If none comes, the
  // expectation fails and the caller gets status -1, so a test's comparison with 0 fails too
  // instead of reading an empty optional.
  ControlProtocol::Reply run(std::vector<std::string> words) {
    std::optional<ControlProtocol::Reply> reply;
    // The coroutine writes through a pointer to the local above, so the reply has to arrive before
    // this function returns.
    auto task = keep(app->commands().handle(std::move(words)), &reply);
    EXPECT_TRUE(settle([&] { return reply.has_value(); }));
    return reply.value_or(ControlProtocol::Reply{-1, "no reply"});
  }
  // Virtual displays are told from the desk's monitors by their vendor number, and one that is
  // present but off isn't counted.
  std::size_t virtualDisplays() const {
    std::size_t count = 0;
    for (const auto& d : desk.snapshot().displays)
      if (d.vendor == 45917 && d.enabled) ++count;
    return count;
  }

  testing::FakeStudioCompositor fakeCompositor;
  testing::FakeDockService fakeDock;

 private:
  // A static function with parameters, not a capturing lambda: a coroutine keeps its parameters in
  // its own frame, so the task lives on there while it is awaited.
  static QCoro::Task<> keep(QCoro::Task<ControlProtocol::Reply> task, std::optional<ControlProtocol::Reply>* reply) {
    *reply = co_await std::move(task);
  }
};

TEST_F(StudioComposition, WithoutACompositorThereIsNoStudio) {
  // Neither the compositor nor the Dock is set before this call, which is the whole set-up of the
  // case.
  build();
  EXPECT_EQ(app->studio(), nullptr);
  EXPECT_FALSE(app->mainWindowEnvironment().find<StudioModel>());
}

TEST_F(StudioComposition, APresetStartsTheStudioOnTheMonitorAndQuittingStopsIt) {
  const auto presetID = *Uuid::parse("00000000-0000-0000-0000-000000000046");
  DisplaySettings studioOn;
  studioOn.studio = true;
  // Saved before build(), so that the file is already there when the application is composed. The
  // settings are keyed by the monitor's hardware key, not by its display id.
  JSONPresetStore(dir.path("support/Tarnivox/presets.json")).save({Preset{presetID, "Студия", {{monitorKey, studioOn}}}}, {});
  studioCompositor = &fakeCompositor;
  dock = &fakeDock;
  build();
  ASSERT_NE(app->studio(), nullptr);
  EXPECT_TRUE(app->mainWindowEnvironment().find<StudioModel>());
  EXPECT_TRUE(app->controlPanelEnvironment().find<StudioModel>());
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  EXPECT_TRUE(traced("fan-out: studio"));
  // Empty before the preset and the monitor afterwards, which ties the covered display to the
  // running studio and not to start-up.
  EXPECT_FALSE(app->commands().coveredDisplay());

  const auto reply = run({"preset", "Студия"});
  EXPECT_EQ(reply.status, 0) << reply.text;
  EXPECT_TRUE(app->studio()->isRunning());
  EXPECT_EQ(fakeCompositor.target, monitor);
  EXPECT_EQ(app->commands().coveredDisplay(), monitor);
  EXPECT_EQ(virtualDisplays(), 2u);
  // A status of 0 alone could hide a part of the preset that was only logged as failed, so the log
  // is searched as well.
  for (const auto& line : logs.messages("Presets"))
    EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("studio didn't start")));

  app->willTerminate();
  EXPECT_FALSE(app->studio()->isActive());
  EXPECT_FALSE(fakeCompositor.running);
  EXPECT_EQ(virtualDisplays(), 0u);
}


// While the studio runs, the other displays it turns off go through the connection model and
// come back at its stop, and restore and the anchors leave the arrangement to it.
TEST_F(StudioComposition, TheOtherDisplaysGoOffThroughTheConnectionModelAndRestoreWaitsWhileItRuns) {
  const auto presetID = *Uuid::parse("00000000-0000-0000-0000-000000000047");
  DisplaySettings studioOn;
  studioOn.studio = true;
  JSONPresetStore(dir.path("support/Tarnivox/presets.json")).save({Preset{presetID, "Студия", {{monitorKey, studioOn}}}}, {});
  studioCompositor = &fakeCompositor;
  dock = &fakeDock;
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  // Set before the preset starts the studio, so the choice already holds at the start.
  app->studio()->setTurnsOffOthers(true);
  // Both are checked before the start as well, so that the pauses seen later can only have come
  // with the studio.
  EXPECT_FALSE(app->restore().isPaused());
  EXPECT_FALSE(app->layoutAnchors().isPaused());

  ASSERT_EQ(run({"preset", "Студия"}).status, 0);
  ASSERT_TRUE(app->studio()->isRunning());
  EXPECT_TRUE(app->restore().isPaused());
  EXPECT_TRUE(app->layoutAnchors().isPaused());
  // The displays may go off after the command has replied, hence the wait. It also keeps the loop
  // below from passing over an empty list.
  ASSERT_TRUE(settle([&] { return !app->connection().disconnected().empty(); }));
  for (const auto& off : app->connection().disconnected()) {
    EXPECT_NE(off.id, monitor);
    // The tiles are displays too, and the studio must not turn off its own.
    EXPECT_FALSE(app->studio()->tiles().contains(off.id));
  }

  app->studio()->stop();
  // stop() returns before the displays need be back, so their return is waited for.
  EXPECT_TRUE(settle([&] { return app->connection().disconnected().empty(); }));
  EXPECT_FALSE(app->restore().isPaused());
}

}  // namespace
}  // namespace tarnivox

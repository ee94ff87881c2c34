// Protection and restore in the running application: a display change holds the rules' display
// events until restore has settled, which then lets the HDR profiles look again; a mode that a
// preset switched is taken over by protection instead of being switched back.
#include <gtest/gtest.h>

#include <optional>

#include "App/AppComposition.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "Entities/Preset/Preset.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/ColorProfile/HDRProfileModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/ProtectConfiguration/ProtectionModel.hpp"
#include "Platform/Presets/JSONPresetStore.hpp"
#include "System/Notifications/NotificationNames.hpp"
#include "CompositionDesk.hpp"

namespace tarnivox {
namespace {

constexpr DisplayID wide = 4;
// Vendor, model and serial of the monitor below, joined by hyphens; presets and protection's saved
// modes are keyed by it, while the running desk goes by the id 4.
constexpr char wideKey[] = "4268-202-55";

// Begins with a comma because it continues the desk text's list of displays. Mode 40 is the one in
// use at the start, and 41 is the one the tests switch to.
const std::string kWideMonitor = R"desk(,
    {"id": 4, "vendor": 4268, "model": 202, "serial": 55, "origin": [5992, 0], "screenName": "Wide Monitor",
     "modes": [{"id": 40, "width": 1920, "height": 1080, "refreshRate": 60},
               {"id": 41, "width": 2560, "height": 1440, "refreshRate": 60}]})desk";

class ProtectionComposition : public testing::CompositionDesk {
 protected:
  ProtectionComposition() : CompositionDesk(testing::deskText(kWideMonitor)) {}
  // `app` is null if a test ended before build(). The DDC refresh may be absent or still running,
  // so both are allowed for, and the ten seconds let delayed work run out before the fixture goes.
  void TearDown() override {
    if (app) settle([&] { return !app->ddcRefresh() || app->ddcRefresh()->isSet(); });
    runFor(std::chrono::seconds(10));
  }
  // Presets a test needs must be saved before this call. A failed wait leaves only start(), not
  // the test that called it.
  void start() {
    build();
    ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
    runFor(std::chrono::seconds(3));  // restore's first settle is over
  }
  // Turns the asynchronous command into a plain call by running the loop until the reply is in. If
  // none comes, status -1 fails the caller's check for 0 instead of an empty optional being read.
  ControlProtocol::Reply run(std::vector<std::string> words) {
    std::optional<ControlProtocol::Reply> reply;
    auto task = keep(app->commands().handle(std::move(words)), &reply);
    EXPECT_TRUE(settle([&] { return reply.has_value(); }));
    return reply.value_or(ControlProtocol::Reply{-1, "no reply"});
  }

 private:
  // Takes the task by value, so the coroutine's own frame keeps it alive across the co_await.
  static QCoro::Task<> keep(QCoro::Task<ControlProtocol::Reply> task, std::optional<ControlProtocol::Reply>* reply) {
    *reply = co_await std::move(task);
  }
};

TEST_F(ProtectionComposition, ADisplayChangeHoldsTheRulesUntilRestoreSettlesAndThenTheHDRProfilesLookAgain) {
  start();
  auto* hdrProfiles = app->mainWindowEnvironment().find<HDRProfileModel>();
  ASSERT_NE(hdrProfiles, nullptr);
  ASSERT_FALSE(app->presets().isSettling());
  ASSERT_FALSE(hdrProfiles->isSupported(wide));
  // Changes the desk alone: the profiles' model goes on answering false until it looks again.
  desk.modify([](Desk& state, auto&) { state.display(wide)->hdrSupported = true; });

  app->displaysChanged(app->displayList().displays());
  EXPECT_TRUE(app->presets().isSettling());
  // The two waits bracket the settling time: it still holds at 1400 ms and is over by 1600 ms.
  runFor(std::chrono::milliseconds(1400));
  EXPECT_TRUE(app->presets().isSettling());
  EXPECT_FALSE(hdrProfiles->isSupported(wide));
  runFor(std::chrono::milliseconds(200));
  EXPECT_FALSE(app->presets().isSettling());
  EXPECT_TRUE(hdrProfiles->isSupported(wide));
}

TEST_F(ProtectionComposition, AModeAPresetSwitchedIsTakenOverNotSwitchedBack) {
  const auto presetID = *Uuid::parse("00000000-0000-0000-0000-000000000004");
  DisplaySettings large;
  // The size and rate of mode 41, by which the preset's mode is found on the monitor.
  large.mode = SavedMode(2560, 1440, 2560, 1440, 60);
  JSONPresetStore(dir.path("support/Tarnivox/presets.json")).save({Preset{presetID, "Большой", {{wideKey, large}}}}, {});
  start();
  // Protection starts from mode 40, so a switch back would be visible as a return to it.
  app->protection().setModeProtected(true, wide);
  runFor(std::chrono::seconds(4));

  const auto reply = run({"preset", "Большой"});
  EXPECT_EQ(reply.status, 0) << reply.text;
  // Long enough for protection to have acted, had it meant to undo the switch.
  runFor(std::chrono::seconds(5));
  EXPECT_EQ(desk.snapshot().display(wide)->currentMode, 41);
  EXPECT_EQ(app->protection().saved().modes.at(wideKey).width, 2560);
  // The final mode alone would not reveal a switch back that was itself undone, so the log is
  // searched for one too.
  for (const auto& message : logs.messages("Protection"))
    EXPECT_FALSE(message.starts_with("Protection: restoring mode")) << message;
}

TEST_F(ProtectionComposition, TheSystemsDisplayProfileNoticeReChecksProtection) {
  start();
  app->protection().setModeProtected(true, wide);
  runFor(std::chrono::seconds(4));
  // The system switches the monitor and says only that display profiles changed.
  desk.modify([](Desk& state, auto&) { state.display(wide)->currentMode = 41; });
  desk.notifications().post(NotificationCentre::distributed, std::string(notification::displayProfilesChanged));
  // First the desk delivers the notice, then the clock moves on for the check that follows it.
  desk.waitUntilIdle();
  runFor(std::chrono::seconds(2));
  // Back to the mode that was current when protection was switched on: unlike a preset's switch,
  // one from outside is undone.
  EXPECT_EQ(desk.snapshot().display(wide)->currentMode, 40);
}

}  // namespace
}  // namespace tarnivox

// The composition root over a desk of its own on a virtual clock: the order of the display-change
// fan-out and of its refresh chains, the readiness gate, a monitor plugged in while running, the
// will-terminate work and the models each root view may use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "App/AppComposition.hpp"
#include "Platform/Common/Relaunch.hpp"
#include "Entities/Services/Common/URLOpener.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "App/StartupTrace.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/BrightnessSyncModel.hpp"
#include "Features/CommandLine/CommandLineModel.hpp"
#include "Features/Console/ConsoleModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/HUD/HUDModel.hpp"
#include "Features/Hotkeys/HotkeysModel.hpp"
#include "Features/MediaKeys/MediaKeysModel.hpp"
#include "Features/KeepAwake/KeepAwakeModel.hpp"
#include "Features/LaunchAtLogin/LaunchAtLoginModel.hpp"
#include "Features/TransferSettings/SettingsTransferModel.hpp"
#include "Features/UpdateApp/UpdatesModel.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Features/MainWindow/UnavailableFeatures.hpp"
#include "Features/ProtectConfiguration/LayoutAnchorModel.hpp"
#include "Features/ProtectConfiguration/ProtectionModel.hpp"
#include "Features/RestoreConfiguration/RestoreModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Features/SignalFormat/SignalFormatModel.hpp"
#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SwitchMode/NotchHidingModel.hpp"
#include "Features/SwitchReferenceMode/ReferenceModeModel.hpp"
#include "Features/DisplayInfo/DisplayInfoModel.hpp"
#include "Features/OverrideDefaultResolution/DefaultResolutionModel.hpp"
#include "Features/OverrideEDID/EDIDOverrideModel.hpp"
#include "Entities/Common/BuildVersion.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/Notch/NotchCoverWindows.hpp"
#include "Features/VirtualScreens/VirtualScreensModel.hpp"
#include "Platform/Presets/JSONPresetStore.hpp"
#include "Entities/Services/Display/DesktopPictures.hpp"
#include "Screens/ControlPanel/DisplayStack.hpp"
#include "Screens/MainWindow/Display/MonitorAccess.hpp"
#include "System/Gamma/DisplayGamma.hpp"
#include "CompositionDesk.hpp"
#include "Support/Doubles/FakeLightServices.hpp"

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace tarnivox {
namespace {

using testing::deskText;
using testing::kFourthMonitor;
using Composition = testing::CompositionDesk;

std::vector<std::string> chainSteps(int number) {
  const std::string prefix = "chain " + std::to_string(number) + ": ";
  std::vector<std::string> steps;
  for (const char* step : {"begins", "DDC brightness", "brightness backends", "extra brightness", "display brightness",
                           "commands ready", "DDC controls", "presets", "monitor controls", "light sensors", "ends"})
    steps.push_back(prefix + step);
  return steps;
}

const std::vector<std::string> kFanOut{
    "fan-out: HiDPI",
    "fan-out: colour adjustment",
    "fan-out: brightness sync sensors",
    "fan-out: software dimming",
    "fan-out: online displays for the rules",
    "fan-out: displays unsettled",
    "fan-out: sleep states",
    "fan-out: refresh chain",
    "fan-out: protection",
    "fan-out: restore",
    "fan-out: arrangement",
    "fan-out: rotation",
    "fan-out: signal format",
    "fan-out: reference modes",
    "fan-out: blackout",
    "fan-out: notch hiding",
    "fan-out: connection",
    "fan-out: layout anchors",
    "fan-out: HDR",
    "fan-out: display information",
    "fan-out: EDID overrides",
    "fan-out: keep-awake",
    "fan-out: distributed notifications",
};

TEST_F(Composition, TheFirstDisplayRefreshRunsTheFanOutAndThenItsChainWhichOpensTheCommandGate) {
  build();
  // Nothing has run inside the constructor.
  EXPECT_TRUE(steps.empty());
  EXPECT_FALSE(app->commands().ready().isOpen());

  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  auto expected = kFanOut;
  const auto chain = chainSteps(1);
  expected.insert(expected.end(), chain.begin(), chain.end());
  EXPECT_EQ(steps, expected);
  EXPECT_TRUE(app->commands().ready().isOpen());
  EXPECT_EQ(app->displayList().displays().size(), 3u);
  // The chain read the monitor over DDC/CI, and the brightness model has every display.
  EXPECT_EQ(app->brightness().levels().size(), 3u);
  EXPECT_THAT(logs.messages("App"), ::testing::Contains("Display 2 joined the controllable displays; brightness over DDC/CI 50%"));
}

// The desk inspector's anchor row shows with the first display list, not when the change
// settles a second and a half later: the anchor model has the arrangement as the fan-out ends.
TEST_F(Composition, TheLayoutAnchorsHaveTheArrangementAsSoonAsTheFanOutHasRead) {
  build();
  ASSERT_TRUE(settle([&] { return traced("fan-out: distributed notifications"); }));
  EXPECT_EQ(app->layoutAnchors().placements().size(), 3u);
  EXPECT_TRUE(app->layoutAnchors().shape(2));
}

// Start-up's steps go to the log at debug level, each with its own time, from the constructor to
// the end of the first display refresh, and then once more in one line; later refreshes add none.
TEST_F(Composition, StartUpIsTracedAtDebugLevelUntilTheFirstRefreshEnds) {
  StartupTrace trace;
  startup = &trace;
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  const auto startupLines = [&] {
    std::vector<LogRecord> lines;
    for (const auto& record : logs.records())
      if (record.category == "App" && record.message.starts_with("Start-up: ")) lines.push_back(record);
    return lines;
  };
  const auto lines = startupLines();
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) EXPECT_EQ(line.level, LogLevel::debug) << line.message;
  std::vector<std::string> messages;
  for (const auto& line : lines) messages.push_back(line.message);
  const auto step = [](const std::string& name) {
    return ::testing::ContainsRegex("^Start-up: " + name + " [0-9]+\\.[0-9] ms \\(ended at [0-9]+\\.[0-9] ms\\)$");
  };
  // The constructor's steps, the fan-out and the chain's steps, each timed.
  EXPECT_THAT(messages, ::testing::Contains(step("command channels")));
  EXPECT_THAT(messages, ::testing::Contains(step("fan-out: colour adjustment")));
  EXPECT_THAT(messages, ::testing::Contains(step("chain 1: DDC brightness")));
  EXPECT_THAT(messages, ::testing::Contains(step("chain 1: ends")));
  // The whole trace once more, last.
  EXPECT_THAT(messages.back(), ::testing::StartsWith("Start-up: the displays were first read at "));
  EXPECT_THAT(messages.back(), ::testing::HasSubstr("command channels "));
  EXPECT_THAT(messages.back(), ::testing::HasSubstr("chain 1: monitor controls "));

  const auto displays = app->displayList().displays();
  app->displaysChanged(displays);
  ASSERT_TRUE(settle([&] { return traced("chain 2: ends"); }));
  EXPECT_EQ(startupLines().size(), lines.size());
}

TEST_F(Composition, TwoQuickDisplayChangesRunTheirChainsOneAfterTheOther) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  steps.clear();
  times.clear();

  const auto displays = app->displayList().displays();
  app->displaysChanged(displays);
  app->displaysChanged(displays);
  ASSERT_TRUE(settle([&] { return traced("chain 3: ends"); }));

  // Both fan-outs ran at once; the second chain began only after the first had ended.
  EXPECT_EQ(indexOf(kFanOut.back()), static_cast<std::ptrdiff_t>(kFanOut.size() - 1));
  const auto second = chainSteps(2);
  const auto third = chainSteps(3);
  for (const auto& step : second) ASSERT_TRUE(traced(step)) << step;
  EXPECT_LT(indexOf(second.back()), indexOf(third.front()));
  // Each chain spends time on DDC/CI, so overlapping chains would have interleaved.
  EXPECT_GT(times[indexOf(second.back())], times[indexOf(second.front())]);
  EXPECT_GE(times[indexOf(third.front())], times[indexOf(second.back())]);
}

TEST_F(Composition, AMonitorPluggedInWhileRunningJoinsTheControllableDisplaysAndTheListing) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  EXPECT_THAT(app->commands().listing(), Not(HasSubstr("Added Monitor")));

  desk.followFile(DeskFile::parse(deskText(kFourthMonitor), dir.path("desk").toStdString()));
  const std::string joined = "Display 4 joined the controllable displays; brightness over DDC/CI 40%";
  ASSERT_TRUE(settle([&] {
    const auto messages = logs.messages("App");
    return std::find(messages.begin(), messages.end(), joined) != messages.end();
  }));
  EXPECT_THAT(app->commands().listing(), HasSubstr("Added Monitor"));

  const auto chainsBefore = std::count(steps.begin(), steps.end(), "fan-out: refresh chain");
  desk.followFile(DeskFile::parse(deskText(), dir.path("desk").toStdString()));
  ASSERT_TRUE(settle([&] {
    const auto messages = logs.messages("App");
    const auto chains = std::count(steps.begin(), steps.end(), "fan-out: refresh chain");
    return chains > chainsBefore && steps.back().ends_with(": ends") &&
           std::find(messages.begin(), messages.end(), "Display 4 left the controllable displays") != messages.end();
  }));
  EXPECT_THAT(app->commands().listing(), Not(HasSubstr("Added Monitor")));
}

TEST_F(Composition, QuittingRestoresTheGammaTablesAndRemovesTheControlSocket) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(socket())));
  DisplayGamma gamma(desk);
  const auto original = gamma.tablesInEffect(3);
  ASSERT_TRUE(original);

  // The plain monitor is dimmed in software.
  app->brightness().set(0.3f, 3);
  ASSERT_NE(gamma.tablesInEffect(3), original);

  // Without a held baseline there is no quit work.
  EXPECT_FALSE(app->quitWork());
  app->willTerminate();
  EXPECT_EQ(gamma.tablesInEffect(3), original);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(socket())));
}

// The world's hooks: the reason a monitor cannot be controlled reaches `list` as a fifth column of
// that display's line alone, and the world's own gamma restore runs at quit after gamma dimming
// gave the displays their tables back.
TEST_F(Composition, TheWorldsReasonAndGammaRestoreReachTheListingAndTheQuit) {
  const std::string reason = "Монитором нельзя управлять: нет доступа к /dev/i2c-5";
  std::vector<std::string> quitSteps;
  DisplayGamma gamma(desk);
  decltype(gamma.tablesInEffect(3)) original;
  adjustFacilities = [&](PlatformFacilities& facilities) {
    facilities.uncontrollableReason = [reason](DisplayID display) -> std::optional<std::string> {
      if (display == 3) return reason;
      return std::nullopt;
    };
    facilities.restoreSystemGamma = [&] {
      // Gamma dimming has put the desk's own tables back by now.
      quitSteps.push_back(gamma.tablesInEffect(3) == original ? "restored after dimming" : "too early");
    };
  };
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  const auto listing = app->commands().listing();
  EXPECT_THAT(listing, HasSubstr("Plain Monitor\t7789-300-33\t"));
  std::istringstream lines(listing);
  int withReason = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with("\t" + reason)) {
      ++withReason;
      EXPECT_TRUE(line.starts_with("Plain Monitor\t")) << line;
    }
  }
  EXPECT_EQ(withReason, 1) << listing;

  original = gamma.tablesInEffect(3);
  ASSERT_TRUE(original);
  app->brightness().set(0.3f, 3);
  ASSERT_NE(gamma.tablesInEffect(3), original);
  app->willTerminate();
  EXPECT_EQ(quitSteps, std::vector<std::string>{"restored after dimming"});
}

// A light sensor that arrives while the displays stay as they are is followed at once, when the
// world's sensor service tells of it; the following monitor then takes the room's light.
TEST_F(Composition, ALightSensorThatArrivesBetweenDisplayChangesIsFollowedAtOnce) {
  auto owned = std::make_unique<testing::FakeAmbientLightSensor>();
  auto* sensor = owned.get();
  adjustFacilities = [&](PlatformFacilities& facilities) { facilities.ambientLight = std::move(owned); };
  const std::string office = "7789-300-33";
  defaults.setJsonData(BrightnessSyncModel::defaultsKey,
                       Json{{"synced", Json::array()}, {"maxNits", Json::object()}, {"follow", {{office, 0.0}}},
                            {"ambient", {office}}});
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  const auto before = app->brightness().level(testing::office);
  ASSERT_TRUE(before);
  const AmbientSensor builtIn(true, 0, 0, std::nullopt, 0, std::nullopt);
  sensor->sensorList = {builtIn};
  sensor->readings[builtIn.id] = 2;  // a dark room
  const auto stepCount = steps.size();
  if (sensor->onSensorsChanged) sensor->onSensorsChanged();
  EXPECT_TRUE(settle([&] {
    const auto level = app->brightness().level(testing::office);
    return level && level->value() < before->value() - 0.1f;
  }));
  EXPECT_EQ(steps.size(), stepCount);  // no display change ran meanwhile
}

// A session that keeps the frontmost application to itself (Wayland) is told to the rule editor's
// model; elsewhere application triggers can fire.
TEST_F(Composition, TheWorldSaysWhenApplicationTriggersCannotFire) {
  adjustFacilities = [](PlatformFacilities& facilities) { facilities.knowsFrontmostApplication = false; };
  build();
  EXPECT_FALSE(app->presets().knowsFrontmostApplication);
  finishExchanges();
}

TEST_F(Composition, EachRootViewFindsExactlyItsOwnModels) {
  build();
  const auto panel = app->controlPanelEnvironment();
  const auto window = app->mainWindowEnvironment();
  // The console belongs to the main window alone; the display list is an argument of the
  // control panel, never one of its environment models.
  EXPECT_EQ(panel.find<ConsoleModel>(), nullptr);
  EXPECT_EQ(panel.find<DisplayListModel>(), nullptr);
  EXPECT_NE(window.find<ConsoleModel>(), nullptr);
  EXPECT_EQ(window.find<DisplayListModel>(), &app->displayList());
  EXPECT_EQ(panel.find<MainWindowRouter>(), &app->router());
  // The brightness model is an argument of both roots.
  EXPECT_EQ(panel.find<BrightnessModel>(), nullptr);
  EXPECT_EQ(window.find<BrightnessModel>(), nullptr);
  // The resolution models belong to the main window alone, the display modes first after the
  // display list.
  EXPECT_EQ(window.types()[1], std::type_index(typeid(DisplayModesModel)));
  EXPECT_EQ(window.find<NotchHidingModel>(), &app->notchHiding());
  EXPECT_EQ(window.find<ReferenceModeModel>(), &app->referenceModes());
  EXPECT_EQ(panel.find<DisplayModesModel>(), nullptr);
  EXPECT_EQ(panel.find<NotchHidingModel>(), nullptr);
  EXPECT_EQ(panel.find<ReferenceModeModel>(), nullptr);
  // The media keys belong to both roots, the hotkeys to the main window; the HUD to neither.
  EXPECT_NE(panel.find<MediaKeysModel>(), nullptr);
  EXPECT_EQ(window.find<MediaKeysModel>(), panel.find<MediaKeysModel>());
  EXPECT_EQ(panel.find<HotkeysModel>(), nullptr);
  EXPECT_EQ(window.find<HotkeysModel>(), &app->hotkeys());
  EXPECT_EQ(panel.find<HUDModel>(), nullptr);
  EXPECT_EQ(window.find<HUDModel>(), nullptr);
  // The app settings: updates under both roots, the rest under the main window alone.
  EXPECT_EQ(panel.find<UpdatesModel>(), &app->updates());
  EXPECT_EQ(window.find<UpdatesModel>(), &app->updates());
  EXPECT_EQ(window.find<KeepAwakeModel>(), &app->keepAwake());
  EXPECT_EQ(window.find<LaunchAtLoginModel>(), &app->launchAtLogin());
  EXPECT_EQ(window.find<SettingsTransferModel>(), &app->settingsTransfer());
  EXPECT_EQ(panel.find<KeepAwakeModel>(), nullptr);
  EXPECT_EQ(panel.find<LaunchAtLoginModel>(), nullptr);
  EXPECT_EQ(panel.find<SettingsTransferModel>(), nullptr);
  // The pages' clock and the settings store: the main window's alone.
  EXPECT_EQ(window.find<Clock>(), &clock);
  EXPECT_EQ(window.find<SettingsStore>(), &defaults);
  EXPECT_EQ(panel.find<Clock>(), nullptr);
  // Where the integrations page sends links: the main window's alone.
  EXPECT_EQ(window.find<AppCommandExecutor>(), &app->commands());
  EXPECT_EQ(window.find<URLOpener>(), &app->urlOpener());
  EXPECT_EQ(panel.find<AppCommandExecutor>(), nullptr);
  // Protection, anchors and restore come right after HiDPI under both roots.
  for (const auto* environment : {&panel, &window}) {
    const auto& types = environment->types();
    const auto hiDPI = std::find(types.begin(), types.end(), std::type_index(typeid(HiDPIModel)));
    ASSERT_LE(hiDPI + 4, types.end());
    EXPECT_EQ(hiDPI[1], std::type_index(typeid(ProtectionModel)));
    EXPECT_EQ(hiDPI[2], std::type_index(typeid(LayoutAnchorModel)));
    EXPECT_EQ(hiDPI[3], std::type_index(typeid(RestoreModel)));
  }
  EXPECT_EQ(window.find<RestoreModel>(), &app->restore());
  EXPECT_EQ(panel.find<ProtectionModel>(), &app->protection());
  // The hardware-description models too, after the reference modes.
  EXPECT_EQ(window.find<DisplayInfoModel>(), &app->displayInfo());
  EXPECT_EQ(window.find<EDIDOverrideModel>(), &app->edidOverride());
  EXPECT_EQ(window.find<DefaultResolutionModel>(), &app->defaultResolution());
  EXPECT_EQ(panel.find<DisplayInfoModel>(), nullptr);
  EXPECT_EQ(panel.find<EDIDOverrideModel>(), nullptr);
  EXPECT_EQ(panel.find<DefaultResolutionModel>(), nullptr);
  // The relaunch and the opener of pages for the general page: the main window's alone.
  EXPECT_EQ(window.find<Relaunch>(), &app->relaunch());
  EXPECT_EQ(window.find<URLOpener>(), &app->urlOpener());
  EXPECT_EQ(panel.find<Relaunch>(), nullptr);
  // Why a monitor cannot be controlled: for the display page, the main window's alone.
  EXPECT_NE(window.find<MonitorAccess>(), nullptr);
  EXPECT_EQ(panel.find<MonitorAccess>(), nullptr);
  // Why the world lacks screen capture: under both roots, empty on a desk that has it.
  ASSERT_NE(window.find<UnavailableFeatures>(), nullptr);
  EXPECT_EQ(panel.find<UnavailableFeatures>(), window.find<UnavailableFeatures>());
  EXPECT_TRUE(window.find<UnavailableFeatures>()->screenCapture.isEmpty());
  EXPECT_EQ(window.types().size(), 49u);
  // The desktop pictures the display thumbnails show: under both roots.
  EXPECT_NE(panel.find<DesktopPictures>(), nullptr);
  EXPECT_EQ(window.find<DesktopPictures>(), panel.find<DesktopPictures>());
  // The control panel's 19 models, what the world lacks and the desktop pictures, less the studio
  // and the picture-in-picture models, which need services this desk does not give.
  EXPECT_EQ(panel.types().size(), 19u);

  // A view inside the control panel looks its models up through the root.
  std::unique_ptr<QWidget> content(app->controlPanelContent());
  const auto* stack = content->findChild<DisplayStack*>();
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(environmentModel<ConsoleModel>(stack), nullptr);
  EXPECT_EQ(environmentModel<MainWindowRouter>(stack), &app->router());
}

}  // namespace
}  // namespace tarnivox

namespace tarnivox {
namespace {

// Wraps a task so that a test can see it end.
QCoro::Task<> tracked(QCoro::Task<> task, bool* done) {
  co_await std::move(task);
  *done = true;
}

TEST_F(Composition, QuitWorkRestoresTheBaselineThatAnApplicationRuleHolds) {
  // A rule applies "Код" (the plain monitor at 20 %) while the editor is active.
  const auto presetID = *Uuid::parse("00000000-0000-0000-0000-000000000002");
  DisplaySettings dim;
  dim.brightness = 0.2f;
  JSONPresetStore(dir.path("support/Tarnivox/presets.json"))
      .save({Preset{presetID, "Код", {{"7789-300-33", dim}}}},
            {Rule(*Uuid::parse("00000000-0000-0000-0000-000000000010"), true,
                  RuleTrigger::appActivated("com.example.code"), presetID)});
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  ASSERT_EQ(app->brightness().level(3), Brightness(1.0f));
  EXPECT_FALSE(app->quitWork());

  workspace.launch(std::string("com.example.code"), "Code");
  ASSERT_TRUE(settle([&] { return app->presets().holdsBaseline(); }));
  ASSERT_EQ(app->brightness().level(3), Brightness(0.2f));

  const auto work = app->quitWork();
  ASSERT_TRUE(work);
  bool done = false;
  auto running = tracked((*work)(), &done);
  ASSERT_TRUE(settle([&] { return done; }));
  EXPECT_EQ(app->brightness().level(3), Brightness(1.0f));
  EXPECT_FALSE(app->presets().holdsBaseline());
}

// A preset applied while the first display refresh still reads the monitor over DDC/CI (a click
// on a preset right after start) waits for the monitor's level and then sets it.
TEST_F(Composition, APresetAppliedBeforeTheMonitorsLevelIsReadSetsItOnceItIs) {
  const auto presetID = *Uuid::parse("00000000-0000-0000-0000-000000000003");
  DisplaySettings quiet;
  quiet.brightness = 0.3f;
  JSONPresetStore(dir.path("support/Tarnivox/presets.json")).save({Preset{presetID, "Тихо", {{"4268-200-22", quiet}}}}, {});
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: DDC brightness"); }));
  ASSERT_FALSE(app->commands().ready().isOpen());
  ASSERT_FALSE(app->brightness().level(2)) << "the monitor's level is read later in the chain";

  std::optional<PresetOutcome> outcome;
  bool done = false;
  auto applying = [](PresetsModel& presets, Uuid id, std::optional<PresetOutcome>* out, bool* ended) -> QCoro::Task<> {
    *out = (co_await presets.apply(id)).value_or(PresetOutcome{-1, -1, -1});
    *ended = true;
  }(app->presets(), presetID, &outcome, &done);
  ASSERT_TRUE(settle([&] { return done && traced("chain 1: ends"); }));
  EXPECT_EQ(outcome, (PresetOutcome{1, 0, 0}));
  EXPECT_EQ(app->brightness().level(2), Brightness(0.3f));
  EXPECT_THAT(logs.messages("Presets"), ::testing::Not(::testing::Contains(HasSubstr("brightness skipped"))));
  finishExchanges();
}

}  // namespace
}  // namespace tarnivox

namespace tarnivox {
namespace {

// The monitor's first DDC/CI exchange never ends: the first refresh chain stays in its DDC step
// and the commands stay behind the readiness gate.
class SlowMonitor : public testing::CompositionDesk {
 protected:
  SlowMonitor() : CompositionDesk(testing::slowMonitorDeskText()) {}
};

using testing::keepReply;

TEST_F(SlowMonitor, ACommandWaitingForTheDisplaysWhenQuittingFailsAndNeverRuns) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: DDC brightness"); }));
  std::optional<ControlProtocol::Reply> reply;
  auto command = keepReply(app->commands().handle(std::vector<std::string>{"nightshift", "on"}), &reply);
  ASSERT_TRUE(settle([&] { return !logs.messages("Commands").empty(); }));
  ASSERT_THAT(logs.messages("Commands"), ::testing::ElementsAre("Run nightshift on"));
  ASSERT_FALSE(reply);

  app->willTerminate();
  // The event loop goes on while the composition root winds down, longer than a command would
  // wait for the displays: the command has failed and does not run after all.
  runFor(AppCommandExecutor::readinessTimeout + 1s);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 1);
  EXPECT_EQ(reply->text, AppCommandExecutor::quittingText);
  EXPECT_THAT(logs.messages("Commands"), ::testing::ElementsAre("Run nightshift on"));

  // Nor does a command that arrives later.
  std::optional<ControlProtocol::Reply> late;
  auto lateCommand = keepReply(app->commands().handle(std::vector<std::string>{"nightshift", "on"}), &late);
  runFor(AppCommandExecutor::readinessTimeout + 1s);
  ASSERT_TRUE(late);
  EXPECT_EQ(late->status, 1);
  EXPECT_EQ(late->text, AppCommandExecutor::quittingText);
}

TEST_F(SlowMonitor, QuittingDuringAnExchangeThatOutlastsTheGracePeriodLeavesNothingWaiting) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: DDC brightness"); }));
  app->willTerminate();
  // The composition root lets the exchange run on for its grace period (on real time, which this
  // virtual clock never moves), then abandons it: every task waiting on the monitor ends, and
  // nothing is left scheduled to resume into the models that are gone.
  app.reset();
  EXPECT_EQ(clock.pendingCount(), 0u);
}

}  // namespace
}  // namespace tarnivox

namespace tarnivox {
namespace {

// The panel of the composition desk with a notch and two reference modes, of which the system
// refuses the second.
std::string panelWithNotchAndReferenceModes() {
  auto text = deskText();
  const std::string name = R"("screenName": "Built-in Display",)";
  text.replace(text.find(name), name.size(),
               name + R"( "notch": {"leftAreaWidth": 655, "rightAreaWidth": 655, "safeAreaTop": 32},
               "presets": [{"index": 1, "name": "Web"}, {"index": 2, "name": "Photo"},
                           {"index": 3, "name": "Print", "refuses": true}], "activePreset": 1,)");
  return text;
}

class ResolutionModels : public testing::CompositionDesk {
 protected:
  ResolutionModels() : CompositionDesk(panelWithNotchAndReferenceModes()) {}

  // The black bands over notch strips.
  std::vector<ServerWindow*> bands() const {
    std::vector<ServerWindow*> found;
    for (auto* window : windows.windows())
      if (window->level() == NotchCoverWindows::windowLevel) found.push_back(window);
    return found;
  }
};

TEST_F(ResolutionModels, TheFanOutGivesTheReferenceModesAndTheNotchTheirDisplays) {
  defaults.setValue(NotchHidingModel::defaultsKey, true);
  build();
  EXPECT_TRUE(bands().empty());  // the stored switch waits for the first display list
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  EXPECT_EQ(app->referenceModes().modes().size(), 1u);
  EXPECT_EQ(app->referenceModes().active(1), 1);
  ASSERT_EQ(bands().size(), 1u);
  EXPECT_EQ(bands().front()->frame(), Rect(0, 0, 1512, 32));
  app->notchHiding().setCoversMenuBar(false);
  EXPECT_TRUE(bands().empty());
}

// A reference mode changes the panel's colours, and the system may reset the gamma tables with
// it: half a second later the displays dimmed in software get their tables again. A refused mode
// changes nothing, and after the will-terminate work nothing is written.
TEST_F(ResolutionModels, SoftwareDimmingIsWrittenAgainHalfASecondAfterAReferenceModeSwitch) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  DisplayGamma gamma(desk);
  const auto original = gamma.tablesInEffect(3);
  app->brightness().set(0.3f, 3);  // the plain monitor is dimmed in software
  const auto dimmed = gamma.tablesInEffect(3);
  ASSERT_NE(dimmed, original);

  // Where the re-dimming begins, the system has just reset the tables; what they are right after
  // it is kept.
  const std::string redim = "reference mode: software dimming";
  std::vector<Duration> redims;
  std::optional<std::optional<ChannelTables>> after;
  std::vector<Timer> checks;
  Instant switched;
  app->trace = [&](std::string_view step) {
    if (step != redim) return;
    redims.push_back(clock.monotonicNow() - switched);
    gamma.restoreColorSyncSettings();
    checks.push_back(clock.schedule(Duration::zero(), [&] { after = gamma.tablesInEffect(3); }));
  };

  switched = clock.monotonicNow();
  ASSERT_TRUE(app->referenceModes().set(2, 1));
  runFor(1s);
  EXPECT_EQ(redims, std::vector<Duration>{500ms});
  ASSERT_TRUE(after);
  EXPECT_EQ(*after, dimmed);

  EXPECT_FALSE(app->referenceModes().set(3, 1));
  EXPECT_EQ(app->referenceModes().warning(1), ReferenceModeModel::refusedText);
  runFor(1s);
  EXPECT_EQ(redims.size(), 1u);

  ASSERT_TRUE(app->referenceModes().set(1, 1));
  app->willTerminate();
  runFor(1s);
  EXPECT_EQ(redims.size(), 1u);
}

// The built-in desk with one virtual screen saved by an earlier run.
class SavedVirtualScreen : public testing::CompositionDesk {
 protected:
  SavedVirtualScreen() : CompositionDesk(std::string(DeskFile::builtInText())) {}
  void SetUp() override {
    CompositionDesk::SetUp();
    const VirtualScreenConfig screen(*Uuid::parse("5A4B1C2D-0000-4000-8000-000000000001"), "Виртуальный 1", 2560, 1440,
                                     true, std::nullopt, VirtualScreenConfig::screenProductID);
    const auto text = VirtualScreenConfig::encode({screen});
    defaults.setValue(VirtualScreensModel::defaultsKey, PropertyValue(Bytes(text.begin(), text.end())));
  }
};

TEST_F(SavedVirtualScreen, IsMadeBeforeTheFirstFanOutAndListedByTheCommands) {
  build();
  std::optional<std::size_t> firstFanOut;
  const auto traceSteps = app->trace;
  app->trace = [&](std::string_view step) {
    if (!firstFanOut && step.starts_with("fan-out: ")) firstFanOut = app->displayList().displays().size();
    traceSteps(step);
  };
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  EXPECT_EQ(firstFanOut, 4u);
  const auto* virtualScreens = app->mainWindowEnvironment().find<VirtualScreensModel>();
  ASSERT_NE(virtualScreens, nullptr);
  EXPECT_EQ(app->controlPanelEnvironment().find<VirtualScreensModel>(), virtualScreens);
  EXPECT_EQ(virtualScreens->displays().size(), 1u);
  EXPECT_THAT(app->commands().listing(), HasSubstr("Виртуальный 1\t45917-22099-"));
  // Whatever the screen's arrival started ends before the composition root goes.
  ASSERT_TRUE(settle([&] { return app->ddcRefresh()->isSet(); }));
}

// The built-in desk: display 2 is the 27-inch monitor with a DELL U2720Q's EDID.
class HardwareDescriptions : public testing::CompositionDesk {
 protected:
  HardwareDescriptions() : CompositionDesk(std::string(DeskFile::builtInText())) {}
  std::optional<Bytes> virtualEDID() const {
    return desk.read([](const Desk& d) { return d.display(2)->registry.virtualEDID; });
  }
  std::string monitorKey() { return CGDisplayRepository(desk).hardwareKey(2); }
};

TEST_F(HardwareDescriptions, TheFanOutTellsDisplayInformationThenEDIDOverridesWhichBringBackAKeptOverride) {
  const auto own = desk.read([](const Desk& d) { return d.display(2)->edid; });
  EDIDPatch patch;
  patch.name = "KEPT";
  defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
  defaults.setJsonData(EDIDOverrideModel::savedKey, Json{{monitorKey(), EDIDOverrideModel::Saved{own, patch}.toJson()}});
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  // Writing the override is a display change of its own: whatever it starts ends too.
  desk.waitUntilIdle();
  ASSERT_TRUE(settle([&] {
    const auto started = std::count(steps.begin(), steps.end(), "fan-out: refresh chain");
    const auto ended = std::count_if(steps.begin(), steps.end(), [](const std::string& step) {
      return step.starts_with("chain ") && step.ends_with(": ends");
    });
    return ended == started;
  }));
  EXPECT_LT(indexOf("fan-out: display information"), indexOf("fan-out: EDID overrides"));
  EXPECT_LT(indexOf("fan-out: EDID overrides"), indexOf("fan-out: distributed notifications"));
  EXPECT_EQ(virtualEDID(), patch.apply(own));
}

TEST_F(HardwareDescriptions, QuittingDuringTheCountdownLeavesTheMonitorItsOwnEDID) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  const auto key = monitorKey();
  app->edidOverride().load(2, key);
  EDIDPatch patch;
  patch.name = "TEST";
  app->edidOverride().apply(patch, 2, key);
  ASSERT_TRUE(virtualEDID());
  ASSERT_TRUE(app->edidOverride().pending());
  app->willTerminate();  // what a SIGTERM's quit runs
  EXPECT_FALSE(virtualEDID());
  EXPECT_FALSE(defaults.contains(EDIDOverrideModel::unconfirmedKey));
}

TEST_F(HardwareDescriptions, TheReportNamesThisBuildAndEveryDisplay) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  const auto report = app->displayInfo().report();
  EXPECT_TRUE(report.starts_with("Tarnivox " + std::string(BuildVersion::version) + " build " +
                                 std::string(BuildVersion::build) + "\n"))
      << report;
  EXPECT_NE(report.find("Displays: " + std::to_string(app->displayList().displays().size()) + "\n"), std::string::npos);
}

TEST_F(HardwareDescriptions, ALinkCarriesTheSignalsColourModeAsTheSignalFormatModelReadsIt) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  std::size_t withMode = 0;
  for (const auto& display : app->displayList().displays()) {
    app->displayInfo().load(display.id());
    const auto link = app->displayInfo().link(display.id());
    if (!link) continue;
    EXPECT_EQ(link->colorMode, app->signalFormat().colorMode(display.id())) << display.name();
    if (link->colorMode) ++withMode;
  }
  // At least the external monitors report their signal's colour mode.
  EXPECT_GT(withMode, 0u);
}

}  // namespace
}  // namespace tarnivox

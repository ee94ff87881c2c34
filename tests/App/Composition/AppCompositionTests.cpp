// The composition root over a desk of its own on a virtual clock: the order of the display-change
// fan-out and of its refresh chains, the readiness gate, a monitor plugged in while running, the
// will-terminate work and the models each root view may use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "App/AppComposition.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/CommandLine/CommandLineModel.hpp"
#include "Features/Console/ConsoleModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Platform/DDC/TransferExecutor.hpp"
#include "Screens/DisplayStack.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"
#include "System/Gamma/DisplayGamma.hpp"
#include "System/Power/PowerSupplyClass.hpp"
#include "System/WindowServer/WindowServer.hpp"
#include "System/Workspace/Workspace.hpp"
#include "Support/TempDir.hpp"

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace tarnivox {
namespace {

// A built-in panel, a monitor that answers DDC/CI (brightness 50 of 100) and one that does not.
std::string deskText(const std::string& more = "") {
  return R"desk({"displays": [
    {"id": 1, "vendor": 1552, "model": 41010, "builtIn": true, "main": true, "screenName": "Built-in Display",
     "modes": [{"id": 1, "width": 1512, "height": 982, "pixelWidth": 3024, "pixelHeight": 1964, "refreshRate": 120}]},
    {"id": 2, "vendor": 4268, "model": 200, "serial": 22, "origin": [1512, 0], "screenName": "Studio Monitor",
     "modes": [{"id": 20, "width": 2560, "height": 1440, "refreshRate": 60}],
     "ddc": {"vcp": {"10": [50, 100], "62": [30, 100]}, "capabilities": "(vcp(10 62))"}},
    {"id": 3, "vendor": 7789, "model": 300, "serial": 33, "origin": [4072, 0], "screenName": "Plain Monitor",
     "modes": [{"id": 30, "width": 1920, "height": 1080, "refreshRate": 60}]})desk" +
         more + "]}";
}

const std::string kFourthMonitor = R"desk(,
    {"id": 4, "vendor": 4268, "model": 201, "serial": 44, "origin": [5992, 0], "screenName": "Added Monitor",
     "modes": [{"id": 40, "width": 1920, "height": 1080, "refreshRate": 60}],
     "ddc": {"vcp": {"10": [40, 100]}, "capabilities": "(vcp(10))"}})desk";

class Composition : public ::testing::Test {
 protected:
  Composition()
      : desk(DeskFile::parse(deskText(), dir.path("desk").toStdString())),
        windows(desk),
        workspace(desk),
        power(dir.path("power").toStdString()) {}

  void SetUp() override { defaults.setValue(CommandLineModel::enabledKey, PropertyValue(true)); }

  void build() {
    app = std::make_unique<AppComposition>(AppEnvironment{
        desk, windows, workspace, power, transfers, clock, defaults, log,
        dir.path("support").toStdString(), dir.path("home").toStdString(), dir.path("app/tvx").toStdString(),
        dir.path("home/Logs/Tarnivox/Tarnivox.log").toStdString(), dir.path("credentials").toStdString(),
        dir.path("support/Tarnivox/presets.json")});
    app->trace = [this](std::string_view step) {
      steps.emplace_back(step);
      times.push_back(clock.monotonicNow());
    };
  }

  // Runs the event loop and the clock until `done` holds (at most a minute of virtual time).
  bool settle(const std::function<bool()>& done) {
    for (int round = 0; round < 6000; ++round) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
      if (done()) return true;
      clock.advance(10ms);
    }
    return done();
  }
  bool traced(const std::string& step) const { return std::find(steps.begin(), steps.end(), step) != steps.end(); }
  std::ptrdiff_t indexOf(const std::string& step) const {
    return std::find(steps.begin(), steps.end(), step) - steps.begin();
  }
  std::filesystem::path socket() const {
    return ControlProtocol::socketURL(dir.path("support").toStdString());
  }

  testing::TempDir dir;
  VirtualClock clock;
  InPlaceTransferExecutor transfers;
  DeskState desk;
  WindowServer windows;
  Workspace workspace;
  PowerSupplyClass power;
  MemorySettingsStore defaults;
  std::shared_ptr<LogStore> log = std::make_shared<LogStore>();
  ScopedLogCapture logs;
  std::unique_ptr<AppComposition> app;
  std::vector<std::string> steps;
  std::vector<Instant> times;
};

std::vector<std::string> chainSteps(int number) {
  const std::string prefix = "chain " + std::to_string(number) + ": ";
  std::vector<std::string> steps;
  for (const char* step : {"begins", "DDC brightness", "brightness backends", "extra brightness", "display brightness",
                           "commands ready", "DDC controls", "presets", "monitor controls", "light sensors", "ends"})
    steps.push_back(prefix + step);
  return steps;
}

const std::vector<std::string> kFanOut{
    "fan-out: colour adjustment",
    "fan-out: brightness sync sensors",
    "fan-out: software dimming",
    "fan-out: online displays for the rules",
    "fan-out: sleep states",
    "fan-out: refresh chain",
    "fan-out: blackout",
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
  EXPECT_EQ(panel.types().size(), 8u);
  EXPECT_EQ(window.types().size(), 17u);

  // A view inside the control panel looks its models up through the root.
  std::unique_ptr<QWidget> content(app->controlPanelContent());
  const auto* stack = content->findChild<DisplayStack*>();
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(environmentModel<ConsoleModel>(stack), nullptr);
  EXPECT_EQ(environmentModel<MainWindowRouter>(stack), &app->router());
}

}  // namespace
}  // namespace tarnivox

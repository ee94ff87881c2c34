#pragma once
// The composition root over a desk of its own on a virtual clock, with its steps traced: a
// built-in panel, a monitor that answers DDC/CI (brightness 50 of 100) and one that does not.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App/AppComposition.hpp"
#include "App/Composition/SimulatedDeskFacilities.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/CommandLine/CommandLineModel.hpp"
#include "Platform/DDC/TransferExecutor.hpp"
#include "Support/TempDir.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"
#include "System/Keyboard/DeskKeyboard.hpp"
#include "System/Power/PowerSupplyClass.hpp"
#include "System/WindowServer/WindowServer.hpp"
#include "System/Workspace/Workspace.hpp"

namespace tarnivox::testing {

using namespace std::chrono_literals;

inline std::string deskText(const std::string& more = "") {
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

inline const std::string kFourthMonitor = R"desk(,
    {"id": 4, "vendor": 4268, "model": 201, "serial": 44, "origin": [5992, 0], "screenName": "Added Monitor",
     "modes": [{"id": 40, "width": 1920, "height": 1080, "refreshRate": 60}],
     "ddc": {"vcp": {"10": [40, 100]}, "capabilities": "(vcp(10))"}})desk";

// The desk's DDC/CI monitor on a bus that holds every transfer for a minute.
inline std::string slowMonitorDeskText() {
  auto text = deskText();
  const std::string ddc = R"x("capabilities": "(vcp(10 62))")x";
  text.replace(text.find(ddc), ddc.size(), ddc + R"x(, "faults": {"busDelayMS": 60000})x");
  return text;
}

// The desk's external monitors by ID: the one that answers DDC/CI, and the plain one.
inline constexpr DisplayID dell = 2;
inline constexpr DisplayID office = 3;

// A percentage as the pages show it.
inline QString percent(int value) { return QString::number(value) + QChar(0x00A0) + QLatin1Char('%'); }

// Keeps a control command's reply, for a command that runs on while the test drives the loop.
// Each source has its own copy: the sanitizer build's Clang cannot assemble a coroutine that
// sources share, an inline one ("Cannot represent a difference across sections").
static inline QCoro::Task<> keepReply(QCoro::Task<ControlProtocol::Reply> task,
                                      std::optional<ControlProtocol::Reply>* reply) {
  *reply = co_await std::move(task);
}

class CompositionDesk : public ::testing::Test {
 protected:
  explicit CompositionDesk(const std::string& text = deskText())
      : desk(DeskFile::parse(text, dir.path("desk").toStdString())),
        windows(desk),
        workspace(desk),
        power(dir.path("power").toStdString()) {}

  // Changes the desk's facilities before the composition is built over them (the world's hooks).
  std::function<void(PlatformFacilities&)> adjustFacilities;

  void SetUp() override { defaults.setValue(CommandLineModel::enabledKey, PropertyValue(true)); }

  void build() {
    AppEnvironment environment{clock, defaults, log,
                               socket(), dir.path("home").toStdString(), dir.path("app/tvx").toStdString(),
                               dir.path("state/Tarnivox.log").toStdString(), dir.path("credentials").toStdString(),
                               dir.path("support/Tarnivox/presets.json")};
    environment.autostartEntry = dir.path("config/autostart/io.tarnivox.Tarnivox.desktop");
    environment.executable = dir.path("app/Tarnivox");
    environment.widgetSnapshot = widgetSnapshot();
    SimulatedDeskWorld world{desk, windows, workspace, power, transfers, keyboard, systemBus};
    world.studioCompositor = studioCompositor;
    world.dock = dock;
    world.videoFilters = videoFilters;
    world.pictureInPicture = pictureInPicture;
    auto facilities = makeSimulatedDeskFacilities(world, clock, defaults);
    if (adjustFacilities) adjustFacilities(facilities);
    app = std::make_unique<AppComposition>(std::move(environment), std::move(facilities), startup);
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
  // Runs the event loop and the clock for `duration` of virtual time.
  void runFor(Duration duration) {
    for (Duration passed{}; passed < duration; passed += 10ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
      clock.advance(10ms);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  }
  // The monitors' exchanges run on the virtual clock: they end before the composition root goes,
  // which would otherwise wait for them on real time.
  void finishExchanges() {
    if (app) settle([&] { return !app->ddcRefresh() || app->ddcRefresh()->isSet(); });
    runFor(std::chrono::seconds(10));
  }
  bool traced(const std::string& step) const { return std::find(steps.begin(), steps.end(), step) != steps.end(); }
  std::ptrdiff_t indexOf(const std::string& step) const {
    return std::find(steps.begin(), steps.end(), step) - steps.begin();
  }
  std::filesystem::path widgetSnapshot() const { return dir.path("data/AppGroup/widgets.json").toStdString(); }
  std::filesystem::path socket() const {
    return ControlProtocol::socketURL(AppPaths{.runtime = dir.path("run").toStdString()});
  }

  TempDir dir;
  VirtualClock clock;
  InPlaceTransferExecutor transfers;
  DeskState desk;
  WindowServer windows;
  Workspace workspace;
  PowerSupplyClass power;
  DeskKeyboard keyboard{desk};
  MemorySettingsStore defaults;
  std::shared_ptr<LogStore> log = std::make_shared<LogStore>();
  ScopedLogCapture logs;
  StartupTrace* startup = nullptr;  // given to the composition root when set before build()
  QString systemBus;                // the login manager's bus, when set before build()
  // The studio's services, given to the composition root when set before build().
  StudioCompositor* studioCompositor = nullptr;
  DockService* dock = nullptr;
  // The filter and picture-in-picture windows, given when set before build().
  VideoFilterService* videoFilters = nullptr;
  PictureInPictureService* pictureInPicture = nullptr;
  std::unique_ptr<AppComposition> app;
  std::vector<std::string> steps;
  std::vector<Instant> times;
};

}  // namespace tarnivox::testing

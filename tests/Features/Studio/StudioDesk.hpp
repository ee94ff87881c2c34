#pragma once
// A desk for the studio model's tests: the built-in panel (display 1, 1512 × 982 points at
// twice the pixels), a 5120 × 1440 monitor at 120 Hz (display 2, "Wide 49", which also lists
// 3840 × 1080) and a 2560 × 1440 monitor (display 3, "Side 27"), over the desk's virtual
// displays, arrangement and repository, with the fake compositor and Dock on a virtual clock.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Platform/Arrangement/CGDisplayArrangementService.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/VirtualDisplay/CGVirtualDisplayBridge.hpp"
#include "System/Desk/DeskFile.hpp"
#include "Support/ListedDisplays.hpp"
#include "Support/Doubles/FakePictureServices.hpp"

namespace tarnivox::testing {

inline std::string studioDeskText(const std::string& virtualDisplays = "{}") {
  return R"({"virtualDisplays": )" + virtualDisplays + R"(, "displays": [
    {"id": 1, "builtIn": true, "main": true, "vendor": 1552, "model": 41033, "serial": 0,
     "screenName": "Built-in Retina Display",
     "modes": [{"id": 1, "width": 1512, "height": 982, "pixelWidth": 3024, "pixelHeight": 1964, "refreshRate": 120}]},
    {"id": 2, "vendor": 4268, "model": 16643, "serial": 1111, "screenName": "Wide 49", "origin": [1512, 0],
     "modes": [{"id": 1, "width": 5120, "height": 1440, "refreshRate": 120},
               {"id": 2, "width": 3840, "height": 1080, "refreshRate": 120},
               {"id": 3, "width": 5120, "height": 1440, "refreshRate": 60}]},
    {"id": 3, "vendor": 4268, "model": 16500, "serial": 2222, "screenName": "Side 27", "origin": [6632, 0],
     "modes": [{"id": 1, "width": 2560, "height": 1440, "refreshRate": 60}]}]})";
}

class StudioDesk : public ::testing::Test {
 protected:
  static constexpr DisplayID builtIn = 1;
  static constexpr DisplayID wide = 2;
  static constexpr DisplayID side = 3;
  static constexpr Duration settle = std::chrono::milliseconds(500);

  explicit StudioDesk(const std::string& virtualDisplays = "{}")
      : desk(DeskFile::parse(studioDeskText(virtualDisplays), "/tmp")) {}

  DeskState desk;
  CGVirtualDisplayBridge bridge{desk};
  CGDisplayRepository repository{desk};
  CGDisplayArrangementService arrangement{desk, repository};
  FakeStudioCompositor compositor;
  FakeDockService dock;
  MemorySettingsStore defaults;
  VirtualClock clock;
  ScopedLogCapture log;
  std::unique_ptr<StudioModel> model;

  // Lets every wait still pending end, so that no suspended task outlives the test.
  void TearDown() override { clock.advance(std::chrono::seconds(30)); }

  // The model over what is stored now, told of the displays online.
  StudioModel& makeModel() {
    model = std::make_unique<StudioModel>(bridge, arrangement, repository, compositor, dock, defaults, clock, settle);
    model->displaysChanged(repository.displays());
    return *model;
  }
  Display display(DisplayID id) const { return listedDisplay(repository, id); }
  std::vector<Display> displaysWithout(DisplayID id) const { return listedDisplaysWithout(repository, id); }
  // The virtual displays online, in the desk's order.
  std::vector<DisplayID> virtualDisplays() const {
    std::vector<DisplayID> ids;
    for (const auto& d : desk.snapshot().displays)
      if (d.vendor == 45917 && desk.read([&](const Desk& s) { return s.isOnline(d); })) ids.push_back(d.id);
    return ids;
  }
  Point origin(DisplayID id) const { return desk.snapshot().display(id)->origin; }
  // Starts and lets the settle wait pass; the Dock wait is still ahead.
  QCoro::Task<void> startRunning() {
    auto task = model->start();
    clock.advance(settle);
    return task;
  }
  // Whether the last arrangement put this display at the origin, which makes it the main display.
  bool lastPutAtOrigin(DisplayID id) const {
    const auto journal = desk.journal();
    const std::string prefix = "configure origin ";
    for (auto it = journal.rbegin(); it != journal.rend(); ++it)
      if (it->ends_with(" (0, 0)") && it->starts_with(prefix)) return *it == prefix + std::to_string(id) + " (0, 0)";
    return false;
  }
  bool logged(const std::string& line) const {
    const auto lines = log.messages("Studio");
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

}  // namespace tarnivox::testing

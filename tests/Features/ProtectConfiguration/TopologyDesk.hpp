#pragma once
// A desk of two displays for the protection, restore and anchor models: the built-in panel
// (display 1, main, 1512 × 982 points, or 1312 × 848) and a monitor that can turn (display 2,
// 1920 × 1080 at 60 and 50 Hz or 2560 × 1440), to the right of the panel. Tests play the
// system's own changes by editing the desk, then call the model as the fan-out would; the
// services are the platform's own over the desk, the waits on a virtual clock.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/Arrangement/CGDisplayArrangementService.hpp"
#include "Platform/ColorProfile/ColorSyncProfiles.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/Display/MonitorPanel.hpp"
#include "Platform/Rotation/MonitorPanelRotationService.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox::testing {

inline constexpr char topologyDeskText[] = R"({"displays": [
  {"id": 1, "vendor": 1552, "model": 41237, "serial": 0, "builtIn": true, "main": true, "origin": [0, 0],
   "modes": [{"id": 1, "width": 1512, "height": 982, "pixelWidth": 3024, "pixelHeight": 1964, "refreshRate": 60},
             {"id": 2, "width": 1312, "height": 848, "pixelWidth": 2624, "pixelHeight": 1696, "refreshRate": 60}]},
  {"id": 2, "vendor": 4268, "model": 41248, "serial": 808, "origin": [1512, 0], "screenName": "Studio",
   "canRotate": true,
   "modes": [{"id": 10, "width": 1920, "height": 1080, "refreshRate": 60},
             {"id": 11, "width": 2560, "height": 1440, "refreshRate": 60},
             {"id": 12, "width": 1920, "height": 1080, "refreshRate": 50}]}
]})";

class TopologyDesk : public ::testing::Test {
 protected:
  static constexpr DisplayID builtIn = 1;
  static constexpr DisplayID monitor = 2;
  static constexpr char monitorKey[] = "4268-41248-808";

  DeskState desk{DeskFile::parse(topologyDeskText, "/tmp")};
  CGDisplayRepository repository{desk};
  CGDisplayArrangementService arrangement{desk, repository};
  MonitorPanel panel{desk};
  MonitorPanelRotationService rotation{desk, panel};
  ColorSyncProfiles profiles{desk};
  MemorySettingsStore defaults;
  VirtualClock clock;
  ScopedLogCapture log;

  // The system changes a display on its own, announcing nothing (the test runs the fan-out).
  void edit(DisplayID id, const std::function<void(Desk::Display&)>& change) {
    desk.modify([&](Desk& state, auto&) {
      auto* display = state.display(id);
      ASSERT_NE(display, nullptr);
      change(*display);
    });
  }
  void setOnline(DisplayID id, bool online) {
    edit(id, [&](Desk::Display& display) { display.enabled = online; });
  }
  Desk::Display deskDisplay(DisplayID id) const {
    return desk.read([&](const Desk& state) { return *state.display(id); });
  }
  Rect frame(DisplayID id) const {
    for (const auto& placement : arrangement.placements())
      if (placement.id == id) return placement.frame;
    ADD_FAILURE() << "display " << id << " not placed";
    return {};
  }
  std::size_t journalCount(const std::string& line) const {
    const auto journal = desk.journal();
    return static_cast<std::size_t>(std::count(journal.begin(), journal.end(), line));
  }
  std::size_t logCount(std::string_view category, const std::string& message) const {
    const auto messages = log.messages(category);
    return static_cast<std::size_t>(std::count(messages.begin(), messages.end(), message));
  }
  Json stored(std::string_view key) const {
    const auto data = defaults.jsonData(key);
    return data ? *data : Json(nullptr);
  }
  void store(std::string_view key, const std::string& text) {
    defaults.setValue(key, PropertyValue(Bytes(text.begin(), text.end())));
  }
};

}  // namespace tarnivox::testing

#pragma once
// The built-in desk with the virtual-display bridge, its display list and a virtual clock, for
// the HiDPI model's tests. Display 3 ("Office 24", 1920×1080 at 60 and 50 Hz) has no HiDPI
// modes of its own.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/VirtualDisplay/CGVirtualDisplayBridge.hpp"
#include "System/Desk/DeskFile.hpp"
#include "Support/ListedDisplays.hpp"

namespace tarnivox::testing {

class HiDPIDesk : public ::testing::Test {
 protected:
  static constexpr DisplayID office = 3;
  static constexpr char officeKey[] = "7789-23305-16843009";

  DeskState desk{DeskFile::builtIn("/tmp")};
  CGVirtualDisplayBridge bridge{desk};
  CGDisplayRepository repository{desk};
  MemorySettingsStore defaults;
  VirtualClock clock;
  ScopedLogCapture log;

  Display display(DisplayID id) const { return listedDisplay(repository, id); }
  std::vector<Display> displaysWithout(DisplayID id) const { return listedDisplaysWithout(repository, id); }
  // Runs a model call that may wait for the backing to settle.
  void settle(QCoro::Task<void> task) {
    clock.advance(HiDPIModel::settleWait);
    EXPECT_TRUE(task.isReady());
  }
  Json stored(std::string_view key) const {
    const auto data = defaults.data(key);
    if (!data) return nullptr;
    return Json::parse(std::string(data->begin(), data->end()));
  }
  void store(std::string_view key, const std::string& text) {
    defaults.setValue(key, PropertyValue(Bytes(text.begin(), text.end())));
  }
  std::size_t journalCount(const std::string& line) const {
    const auto journal = desk.journal();
    return static_cast<std::size_t>(std::count(journal.begin(), journal.end(), line));
  }
  // The pixel sizes of a display's modes, in list order.
  std::vector<PixelSize> pixelSizes(DisplayID id) const {
    std::vector<PixelSize> sizes;
    for (const auto& mode : repository.modes(id)) sizes.push_back({mode.pixelWidth, mode.pixelHeight});
    return sizes;
  }
  static bool has(const std::vector<PixelSize>& sizes, PixelSize size) {
    return std::find(sizes.begin(), sizes.end(), size) != sizes.end();
  }
};

}  // namespace tarnivox::testing

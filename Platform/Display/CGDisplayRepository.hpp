#pragma once
// On Linux: the simulated desk's display list; the real one is RandRDisplayRepository, else DRMDisplayRepository.
// The display repository over the display server: online displays with their names and current
// modes, their modes and hardware keys, mode switching, and reconfiguration notices as a stream
// of change events on the main thread.

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Entities/Services/Display/DisplayRepository.hpp"
#include "System/DisplayServer/DisplayServer.hpp"
#include "System/Screens/ScreenList.hpp"

namespace tarnivox {

class CGDisplayRepository : public DisplayRepository {
 public:
  explicit CGDisplayRepository(DeskState& desk);
  ~CGDisplayRepository() override;

  std::vector<Display> displays() const override;
  // The registration of a dropped stream ends with the next notice that finds it dropped.
  EventStream<std::monostate> changes() override;
  std::vector<DisplayMode> modes(DisplayID display) const override;
  std::string hardwareKey(DisplayID display) const override;
  void apply(const DisplayMode& mode, DisplayID display) override;

  // The user's own name for a hardware key; called on the main thread. No name by default.
  std::function<std::optional<std::string>(const std::string& hardwareKey)> customName;

  // The name made up for a display the screen list has never shown in this run.
  static std::string fallbackName(DisplayID display, bool isBuiltIn);
  // The change streams still registered (tests).
  std::size_t registeredStreams() const { return boxes_.size(); }

 private:
  struct ContinuationBox;
  static void reconfigured(DisplayID display, std::uint32_t flags, void* userInfo);
  void deliver(ContinuationBox* box);
  std::vector<DisplayID> onlineDisplays() const;
  std::optional<std::vector<DisplayMode>> systemModes(DisplayID display) const;

  DisplayServer server_;
  ScreenList screens_;
  mutable std::map<std::string, std::string> lastScreenNames_;
  std::vector<std::shared_ptr<ContinuationBox>> boxes_;
  QObject mainThread_;  // notices hop to the main thread through it
};

}  // namespace tarnivox

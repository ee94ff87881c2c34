#pragma once
// The system's private display-services functions on the simulated desk: reading and setting the
// brightness of panels the system drives, whether it can be changed, and notifications of
// changes. The framework and each function can be missing ("DisplayServices",
// "DisplayServicesGetBrightness", "DisplayServicesSetBrightness",
// "DisplayServicesCanChangeBrightness", "DisplayServicesRegisterForBrightnessChangeNotifications").
//
// Every change of a panel's level, by the application or by the user with the system's own keys
// (`changeExternally`), notifies that display's registrations on the system thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "System/Desk/DeskState.hpp"
#include "System/DisplayServices/PanelBrightness.hpp"

namespace tarnivox {

class DisplayServicesFramework {
 public:
  static constexpr std::string_view frameworkName = "DisplayServices";
  static constexpr const char* changeNotification = "DisplayBrightnessChanged";

  // The framework, or nothing when this desk lacks it.
  static std::optional<DisplayServicesFramework> open(DeskState& desk);
  bool resolves(const std::string& function) const;

  // Status 0 on success; a display without a panel control fails.
  std::int32_t getBrightness(DisplayID display, float* level) const;
  std::int32_t setBrightness(DisplayID display, float level);
  bool canChangeBrightness(DisplayID display) const;
  std::int32_t registerForBrightnessChangeNotifications(DisplayID display, void* observer,
                                                        PanelBrightnessObserver::Callback callback);

  // The user changes the level with the system's keys (tests).
  static void changeExternally(DeskState& desk, DisplayID display, float level);

 private:
  explicit DisplayServicesFramework(DeskState& desk) : desk_(&desk) {}
  static void notify(DeskState& desk, DisplayID display);
  DeskState* desk_;
};

}  // namespace tarnivox

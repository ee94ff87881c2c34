#pragma once
// On Linux: the built-in panel's brightness over LogindBacklight (sysfs backlight, logind's SetBrightness).
// Brightness of panels the system itself drives (the built-in panel) through a panel brightness
// control: the simulated desk's display-services framework (DeskPanelBrightness), or a real
// machine's backlight, given at creation. A display counts as hardware-controlled exactly when
// this service can read its level. Main thread only.

#include <map>
#include <memory>
#include <optional>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Brightness/BrightnessService.hpp"
#include "Platform/Brightness/PanelBrightnessControl.hpp"

namespace tarnivox {

class DeskState;

class DisplayServicesBrightness : public BrightnessService {
 public:
  // Over the simulated desk's display-services framework.
  explicit DisplayServicesBrightness(DeskState& desk);
  explicit DisplayServicesBrightness(std::unique_ptr<PanelBrightnessControl> control);
  ~DisplayServicesBrightness() override;
  DisplayServicesBrightness(const DisplayServicesBrightness&) = delete;
  DisplayServicesBrightness& operator=(const DisplayServicesBrightness&) = delete;

  std::optional<Brightness> brightness(DisplayID display) const override;
  // Throws the control's BrightnessError (unsupported, or failed(status)) when the setting fails
  // at once; a setting that waits for its service is only logged when it fails.
  void setBrightness(Brightness level, DisplayID display) override;
  // Ends when the panel has the level; throws as setBrightness, also after a wait.
  QCoro::Task<void> apply(Brightness level, DisplayID display) override;
  // The first handler of a display stays. Any change the control reports calls the handlers of
  // every registered display, each with its own id, on the main thread.
  void observeExternalChanges(DisplayID display, ChangeHandler handler) override;

 private:
  static void brightnessChanged();
  static void callEveryHandler();

  std::unique_ptr<PanelBrightnessControl> control_;
  Logger logger_{"Brightness"};
  std::map<DisplayID, ChangeHandler> observers_;
};

}  // namespace tarnivox

#pragma once
// On Linux: the built-in panel's brightness over LogindBacklight (sysfs backlight, logind's SetBrightness).
// Brightness of panels the system itself drives (the built-in panel) through the private
// display-services functions, looked up by name when created. A display counts as
// hardware-controlled exactly when this service can read its level. Main thread only.
// The functions are the simulated desk's framework, or any other set of them (a real
// machine's backlight) given at creation.

#include <map>
#include <memory>
#include <optional>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Brightness/BrightnessService.hpp"
#include "Platform/Brightness/PanelBrightnessFunctions.hpp"
#include "System/DisplayServices/DisplayServicesFramework.hpp"

namespace tarnivox {

class DisplayServicesBrightness : public BrightnessService {
 public:
  explicit DisplayServicesBrightness(DeskState& desk);
  // Over the given functions; none: the framework is missing.
  explicit DisplayServicesBrightness(std::unique_ptr<PanelBrightnessFunctions> functions);
  ~DisplayServicesBrightness() override;
  DisplayServicesBrightness(const DisplayServicesBrightness&) = delete;
  DisplayServicesBrightness& operator=(const DisplayServicesBrightness&) = delete;

  std::optional<Brightness> brightness(DisplayID display) const override;
  // Throws BrightnessError: unsupported without the set function, failed(status) when the
  // setting fails at once; a setting that waits for its service is only logged when it fails.
  void setBrightness(Brightness level, DisplayID display) override;
  // Ends when the panel has the level; throws as setBrightness, also after a wait.
  QCoro::Task<void> apply(Brightness level, DisplayID display) override;
  // The first handler of a display stays. Any change the framework reports calls the handlers
  // of every registered display, each with its own id, on the main thread.
  void observeExternalChanges(DisplayID display, ChangeHandler handler) override;

 private:
  static void brightnessChanged(void* center, void* observer, const char* name, const void* object,
                                const void* userInfo);
  static void callEveryHandler();

  std::unique_ptr<PanelBrightnessFunctions> framework_;
  bool get_ = false;
  bool set_ = false;
  bool canChange_ = false;
  bool register_ = false;
  Logger logger_{"Brightness"};
  std::map<DisplayID, ChangeHandler> observers_;
};

}  // namespace tarnivox

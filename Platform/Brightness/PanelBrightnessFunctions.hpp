#pragma once
// On Linux: LogindBacklight (Linux/Backlight) is the real set; the desk's framework the simulated one.
// The four functions the built-in panel's brightness service stands on: reading and setting a
// panel's level, whether it can be changed, and a registration for change notifications. The
// simulated desk's display-services framework is one set of them; a real machine's backlight is
// another. Each may be missing (`resolves` says which, by the framework's function names).
// A status of 0 means success. Setting is awaited: it ends when the panel has the level or the
// setting failed, and a panel reached through a service that does not answer fails it after a
// bound of its own; nothing else waits for it. Called on the main thread; the notification
// callback may be called on any thread.

#include <cstdint>
#include <memory>
#include <string>

#include <QCoroTask>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

class DeskState;

class PanelBrightnessFunctions {
 public:
  // The shape of a notification-centre callback: (centre, observer, name, object, user info).
  using Callback = void (*)(void* center, void* observer, const char* name, const void* object, const void* userInfo);

  static constexpr const char* getFunction = "DisplayServicesGetBrightness";
  static constexpr const char* setFunction = "DisplayServicesSetBrightness";
  static constexpr const char* canChangeFunction = "DisplayServicesCanChangeBrightness";
  static constexpr const char* registerFunction = "DisplayServicesRegisterForBrightnessChangeNotifications";

  virtual ~PanelBrightnessFunctions() = default;

  virtual bool resolves(const std::string& function) const = 0;
  virtual std::int32_t getBrightness(DisplayID display, float* level) const = 0;
  virtual QCoro::Task<std::int32_t> set(DisplayID display, float level) = 0;
  virtual bool canChangeBrightness(DisplayID display) const = 0;
  virtual std::int32_t registerForBrightnessChangeNotifications(DisplayID display, void* observer,
                                                                Callback callback) = 0;

  // The simulated desk's display-services framework, or nothing when the desk lacks it.
  static std::unique_ptr<PanelBrightnessFunctions> onDesk(DeskState& desk);
};

}  // namespace tarnivox

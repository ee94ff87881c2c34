#pragma once
// On Linux: LogindBacklight (Linux/Backlight): the sysfs backlight, set through logind's SetBrightness.
// The control of the panels the system itself drives (the built-in panel), under the built-in
// panel's brightness service: a panel's level, setting it, whether it can be changed, and its
// changes. The simulated desk's display-services framework is one implementation
// (DeskPanelBrightness); a real machine's backlight is another.
//
// Called on the main thread. Setting is awaited: it ends when the panel has the level or the
// setting failed, and a panel reached through a service that does not answer fails it after a
// bound of its own; nothing else waits for it. Change callbacks may be called on any thread.

#include <functional>
#include <optional>

#include <QCoroTask>

#include "Entities/Brightness/BrightnessError.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

class PanelBrightnessControl {
 public:
  using ChangeCallback = std::function<void()>;

  virtual ~PanelBrightnessControl() = default;

  // The panel's level as the system reports it (any number; the service limits it), or nothing
  // when it cannot be read.
  virtual std::optional<float> level(DisplayID display) const = 0;
  // Sets the level: nothing when done, else unsupported (this system sets no panel) or
  // failed(the system's status).
  virtual QCoro::Task<std::optional<BrightnessError>> set(DisplayID display, float level) = 0;
  // Whether the system lets the display's level be changed; true where it cannot say (the
  // reading then decides).
  virtual bool canChange(DisplayID display) const = 0;
  // Calls `callback` at every change of the display's level, by anyone; it may also be called
  // for a change the system cannot tell apart from others. Nothing when registered, else
  // unsupported (this system reports no changes) or failed(the system's status).
  virtual std::optional<BrightnessError> onChange(DisplayID display, ChangeCallback callback) = 0;
};

}  // namespace tarnivox

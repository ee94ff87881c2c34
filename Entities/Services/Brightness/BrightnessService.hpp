#pragma once
#include <functional>
#include <optional>

#include <QCoroTask>

#include "Entities/Brightness/Brightness.hpp"
#include "Entities/Brightness/BrightnessBackend.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

// One way of reading and setting display brightness: the built-in panel, DDC/CI, gamma
// dimming, or the composite that routes between them. Used from the main thread.
class BrightnessService {
 public:
  using ChangeHandler = std::function<void(DisplayID)>;

  virtual ~BrightnessService() = default;

  // Nothing when this service cannot read the display.
  virtual std::optional<Brightness> brightness(DisplayID display) const = 0;
  // Throws on failure: BrightnessError, or DDCError from the DDC/CI backend.
  virtual void setBrightness(Brightness level, DisplayID display) = 0;
  // The same setting, awaited: it ends when the display has the level, and throws as
  // setBrightness, also where the display's service answers late or not at all (after a bound of
  // the service's own). By default setBrightness, which ends at once.
  virtual QCoro::Task<void> apply(Brightness level, DisplayID display) {
    setBrightness(level, display);
    co_return;
  }
  // By default `hardware` for every display this service can read, otherwise none.
  virtual std::optional<BrightnessBackend> backend(DisplayID display) const {
    if (brightness(display)) return BrightnessBackend::hardware;
    return std::nullopt;
  }
  // Asks to be told, on the main thread, when the display's brightness is changed outside the
  // application. By default nothing is reported.
  virtual void observeExternalChanges(DisplayID /*display*/, ChangeHandler /*handler*/) {}
};

}  // namespace tarnivox

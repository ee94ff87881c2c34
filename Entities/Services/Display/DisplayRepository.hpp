#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Entities/Display/Display.hpp"
#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Display/DisplayModeError.hpp"
#include "Entities/Display/ResolutionGroup.hpp"
#include "Entities/Services/Common/EventStream.hpp"

namespace tarnivox {

// The list of online displays.
class DisplayRepository {
 public:
  virtual ~DisplayRepository() = default;

  // One entry per display of the online list, in its order (mirrored and asleep ones too).
  virtual std::vector<Display> displays() const = 0;
  // One empty event per reported reconfiguration (not its announcement). Newest only: a burst
  // while the consumer is busy is one event. Dropping the stream ends the registration.
  virtual EventStream<std::monostate> changes() = 0;
  // All modes in the system's order; empty for an unknown display.
  virtual std::vector<DisplayMode> modes(DisplayID display) const = 0;
  // The panel's own size in pixels, as the display reports it; nothing when it reports none. By
  // default the largest of its modes, which a system that lists only a panel's own modes gives.
  virtual std::optional<PixelSize> panelPixels(DisplayID display) const {
    return ResolutionGroup::nativePixels(ResolutionGroup::groups(modes(display)));
  }
  // "vendor-model-serial" in decimal.
  virtual std::string hardwareKey(DisplayID display) const = 0;
  // Switches to the listed mode with the same id, permanently. Throws DisplayModeError.
  virtual void apply(const DisplayMode& mode, DisplayID display) = 0;
};

}  // namespace tarnivox

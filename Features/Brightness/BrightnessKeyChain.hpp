#pragma once
// Where a brightness key goes. For each candidate display of the press, in its order, the
// display's level is read from the brightness model (a display without one is skipped); then
// deep dim, extra brightness and the ordinary brightness step are offered the key in that
// order. The first that acts consumes the key and ends the search; a key nothing takes on any
// candidate is left to the system.

#include <optional>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/HUD/BrightnessKeyPress.hpp"
#include "Entities/HUD/HUDEvent.hpp"

namespace tarnivox {

class BrightnessModel;
class DeepDimModel;
class XDRBoostModel;

class BrightnessKeyChain {
 public:
  struct Outcome {
    DisplayID display = 0;
    // What the HUD shows for deep dim and extra brightness. Absent after an ordinary step,
    // which the brightness model's change hook announces like any change.
    std::optional<HUDEvent> hud;
    friend bool operator==(const Outcome&, const Outcome&) = default;
  };

  BrightnessKeyChain(BrightnessModel& brightness, DeepDimModel& deepDim, XDRBoostModel& extra);

  // Nothing when no candidate took the key.
  std::optional<Outcome> handle(const BrightnessKeyPress& press);

 private:
  BrightnessModel& brightness_;
  DeepDimModel& deepDim_;
  XDRBoostModel& extra_;
};

}  // namespace tarnivox

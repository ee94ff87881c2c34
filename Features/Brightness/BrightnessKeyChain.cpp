/*
 * Tries one key press on the candidate displays in turn and returns at the first model that takes
 * it, together with what the HUD should show. Every stage for a display works from the same level,
 * read from the service at the start of its turn.
 */
#include "Features/Brightness/BrightnessKeyChain.hpp"

#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/DeepDimModel.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"

namespace tarnivox {

BrightnessKeyChain::BrightnessKeyChain(BrightnessModel& brightness, DeepDimModel& deepDim, XDRBoostModel& extra)
    : brightness_(brightness), deepDim_(deepDim), extra_(extra) {}

std::optional<BrightnessKeyChain::Outcome> BrightnessKeyChain::handle(const BrightnessKeyPress& press) {
  for (const DisplayID display : press.candidates) {
    const auto level = brightness_.current(display);
    if (!level) continue;
    if (deepDim_.handleKey(press.isUp, press.isFine, *level, brightness_.backend(display), display)) {
      // The level itself did not move: the HUD shows it as it is.
      const auto extra = extra_.extraLevel(level->value(), display);
      return Outcome{display, extra ? HUDEvent::extraBrightness(display, *extra) : HUDEvent::brightness(display, *level)};
    }
    if (const auto extra = extra_.handleKey(press.isUp, press.isFine, level->value(), display))
      return Outcome{display, HUDEvent::extraBrightness(display, *extra)};
    // step refuses only when the service has no level, so a display that got this far normally
    // ends the search. It does not wait for the write, so a write that fails later still counts as
    // a taken key.
    if (brightness_.step(press.isUp, press.isFine, display)) return Outcome{display, std::nullopt};
  }
  return std::nullopt;
}

}  // namespace tarnivox

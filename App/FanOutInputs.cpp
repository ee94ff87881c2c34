/*
 * Derives plain values from a display list without keeping any state. Callers filter out backing
 * displays with nonBacking, turn the result into identities and modes with onlineDisplays, and
 * pass both lists to sleepStates, which matches them by position. The remaining functions each
 * work on a display list alone.
 */
#include "App/FanOutInputs.hpp"

#include <algorithm>

namespace tarnivox {

std::vector<Display> FanOutInputs::nonBacking(const std::vector<Display>& displays, const IsDisplay& isBacking) {
  std::vector<Display> kept;
  std::copy_if(displays.begin(), displays.end(), std::back_inserter(kept),
               [&](const Display& display) { return !isBacking(display.id()); });
  return kept;
}

std::vector<OnlineDisplay> FanOutInputs::onlineDisplays(const std::vector<Display>& nonBacking,
                                                        const Identity& identity,
                                                        const BackingDisplay& backingDisplay) {
  std::vector<OnlineDisplay> online;
  online.reserve(nonBacking.size());
  for (const auto& display : nonBacking) {
    const auto backing = backingDisplay(display.id());
    // An absent backing display is the ordinary case and falls back to the display's own mode. The
    // identity comes from the display itself either way.
    online.emplace_back(identity(display), backing ? backing->currentMode() : display.currentMode());
  }
  return online;
}

std::unordered_map<DisplayIdentity, bool> FanOutInputs::sleepStates(const std::vector<OnlineDisplay>& online,
                                                                    const std::vector<Display>& nonBacking) {
  std::unordered_map<DisplayIdentity, bool> states;
  // Entries are matched by index, so both lists must come from the same filtered list in the same
  // order. The shorter length bounds the loop, and surplus entries are ignored.
  const auto count = std::min(online.size(), nonBacking.size());
  // A new key starts as false, and |= lets a sleeping display win: flags false then true under one
  // identity give true, as do true then false.
  for (std::size_t i = 0; i < count; ++i) states[online[i].identity] |= nonBacking[i].isAsleep();
  return states;
}

std::vector<std::pair<std::string, std::string>> FanOutInputs::announced(const std::vector<Display>& displays,
                                                                         const IsDisplay& isVirtual,
                                                                         const HardwareKey& hardwareKey) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& display : displays)
    if (!isVirtual(display.id())) pairs.emplace_back(hardwareKey(display.id()), display.name());
  return pairs;
}

bool FanOutInputs::hasExternal(const std::vector<Display>& displays, const IsDisplay& isVirtual) {
  // Built-in displays are ruled out before isVirtual is asked, and an empty list yields false.
  return std::any_of(displays.begin(), displays.end(),
                     [&](const Display& display) { return !display.isBuiltIn() && !isVirtual(display.id()); });
}

std::vector<DisplayID> FanOutInputs::ids(const std::vector<Display>& displays) {
  std::vector<DisplayID> ids;
  ids.reserve(displays.size());
  for (const auto& display : displays) ids.push_back(display.id());
  return ids;
}

std::vector<DisplayID> FanOutInputs::externalIDs(const std::vector<Display>& displays) {
  std::vector<DisplayID> ids;
  for (const auto& display : displays)
    if (!display.isBuiltIn()) ids.push_back(display.id());
  return ids;
}

}  // namespace tarnivox

#pragma once
// What the display-change fan-out derives from one display list before it hands it on: the
// displays the rule engine sees, their sleep states, the displays announced to other processes
// and whether an external display is connected. Pure functions; the callers pass the HiDPI and
// virtual-display questions in, so that these follow whatever models exist.

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Entities/Display/Display.hpp"
#include "Entities/Preset/OnlineDisplay.hpp"
#include "Entities/Restore/DisplayIdentity.hpp"

namespace tarnivox {

struct FanOutInputs {
  using IsDisplay = std::function<bool(DisplayID)>;
  using BackingDisplay = std::function<std::optional<Display>(DisplayID)>;
  using Identity = std::function<DisplayIdentity(const Display&)>;
  using HardwareKey = std::function<std::string(DisplayID)>;

  // The displays in list order, without the HiDPI backing displays.
  static std::vector<Display> nonBacking(const std::vector<Display>& displays, const IsDisplay& isBacking);

  // One entry per non-backing display, in order: its identity and the current mode of its HiDPI
  // backing display when it has one, else its own.
  static std::vector<OnlineDisplay> onlineDisplays(const std::vector<Display>& nonBacking, const Identity& identity,
                                                   const BackingDisplay& backingDisplay);

  // The identities of `online` paired in order with the displays' sleep flags; equal
  // identities are asleep when either display is.
  static std::unordered_map<DisplayIdentity, bool> sleepStates(const std::vector<OnlineDisplay>& online,
                                                               const std::vector<Display>& nonBacking);

  // (hardware key, name) of every display that is not one of our own virtual displays.
  static std::vector<std::pair<std::string, std::string>> announced(const std::vector<Display>& displays,
                                                                    const IsDisplay& isVirtual,
                                                                    const HardwareKey& hardwareKey);

  // Whether a display that is neither built in nor one of our own virtual displays is online.
  static bool hasExternal(const std::vector<Display>& displays, const IsDisplay& isVirtual);

  static std::vector<DisplayID> ids(const std::vector<Display>& displays);
  // The ids of the displays that are not built in, in list order.
  static std::vector<DisplayID> externalIDs(const std::vector<Display>& displays);
};

}  // namespace tarnivox

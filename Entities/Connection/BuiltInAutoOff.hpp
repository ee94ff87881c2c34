#pragma once
// Decides when the built-in panel is switched off in software (an external display stands on
// its own) and on again (none is left for a grace period, so that a mode switch or a loose
// cable does not wake the panel).

#include <chrono>
#include <optional>
#include <variant>
#include <vector>

#include "Entities/Arrangement/DisplayPlacement.hpp"
#include "Entities/Common/Date.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

class BuiltInAutoOff {
 public:
  static constexpr Duration grace = std::chrono::seconds(5);

  struct Action {
    struct Disconnect {
      DisplayID display = 0;
      friend bool operator==(const Disconnect&, const Disconnect&) = default;
    };
    struct Reconnect {
      DisplayID display = 0;
      friend bool operator==(const Reconnect&, const Reconnect&) = default;
    };
    // Call update again after this delay.
    struct Recheck {
      Duration after{};
      friend bool operator==(const Recheck&, const Recheck&) = default;
    };

    std::variant<Disconnect, Reconnect, Recheck> kind;

    static Action disconnect(DisplayID display) { return {Disconnect{display}}; }
    static Action reconnect(DisplayID display) { return {Reconnect{display}}; }
    static Action recheck(Duration after) { return {Recheck{after}}; }

    friend bool operator==(const Action&, const Action&) = default;
  };

  // The built-in display this feature turned off. The caller sets it once its disconnect has
  // taken effect and clears it once its reconnect has.
  std::optional<DisplayID> off;

  // What to do now for the online displays `physical` (with their mirroring) at `now`, read
  // from the monotonic clock. Virtual displays are left out: they never count as a screen that
  // stands on its own.
  std::optional<Action> update(bool isEnabled, const std::vector<DisplayPlacement>& physical, Instant now);

 private:
  bool leftOn_ = false;          // the user brought the panel back while it was off here
  std::optional<Instant> gone_;  // since when no independent external display is online
};

}  // namespace tarnivox

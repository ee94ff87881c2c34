#pragma once
// Decides, once per display change, whether the studio should start by itself. Remembers when
// a trigger display went away so that a display that drops off and comes back within the flap
// window does not switch on a studio that the user had left off.

#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Entities/Common/Date.hpp"
#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Restore/DisplayIdentity.hpp"
#include "Entities/Studio/StudioAutoStart.hpp"

namespace tarnivox {

struct StudioAutoStartTracker {
  static constexpr Duration flapWindow = std::chrono::seconds(10);

  struct Decision {
    enum class Kind { start, alreadyActive, wasOffBeforeReconnect };
    Kind kind = Kind::start;
    std::int64_t index = 0;  // start only: position in `current` of the display to start on

    static Decision start(std::int64_t index) { return {Kind::start, index}; }
    static Decision alreadyActive() { return {Kind::alreadyActive, 0}; }
    static Decision wasOffBeforeReconnect() { return {Kind::wasOffBeforeReconnect, 0}; }
    friend bool operator==(const Decision&, const Decision&) = default;
  };

  struct Inputs {
    std::vector<DisplayIdentity> current;
    std::vector<std::optional<DisplayMode>> modes;
  };

  struct Departure {
    Instant at;
    bool wasActive = false;  // the studio was on (or starting) when the display went away
  };

  std::optional<Inputs> last;  // none before the first update
  std::unordered_map<StudioAutoStart::Trigger, Departure> left;

  // `modes` holds the current mode of each display of `current`, none where it is missing.
  // `isActive`: the studio is starting or running, or a start is already pending. The first
  // call is the launch pass.
  std::optional<Decision> update(const StudioAutoStart& settings, const std::vector<DisplayIdentity>& current,
                                 const std::vector<std::optional<DisplayMode>>& modes, bool isActive, Instant now);
};

}  // namespace tarnivox

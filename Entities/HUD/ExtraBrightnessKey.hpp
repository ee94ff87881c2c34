#pragma once
#include <optional>
#include <variant>

#include "Entities/XDR/XDRBoostBlock.hpp"

namespace tarnivox {

// What a brightness key does about extra brightness.
struct ExtraBrightnessKey {
  struct Boost {
    double factor;
    friend bool operator==(const Boost&, const Boost&) = default;
  };
  struct Blocked {
    XDRBoostBlock reason;
    friend bool operator==(const Blocked&, const Blocked&) = default;
  };
  struct Normal {
    friend bool operator==(const Normal&, const Normal&) = default;
  };
  struct Disengage {
    friend bool operator==(const Disengage&, const Disengage&) = default;
  };
  std::variant<Boost, Blocked, Normal, Disengage> action;

  // Off: an up key at the top of the normal range starts a boost (or reports the block).
  // On: the keys move the factor in steps of 1 % (fine) or 5 %, aligned to multiples of the
  // step, never past maxFactor; at 100 % or below the boost ends.
  static ExtraBrightnessKey next(bool up, bool fine, float level, std::optional<double> boost, double maxFactor,
                                 std::optional<XDRBoostBlock> block);

  friend bool operator==(const ExtraBrightnessKey&, const ExtraBrightnessKey&) = default;
};

}  // namespace tarnivox

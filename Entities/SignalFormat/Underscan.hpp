#pragma once
// A display's underscan setting and the values it accepts.

namespace tarnivox {

struct Underscan {
  struct Range {
    double lowerBound = 0;
    double upperBound = 0;
    friend bool operator==(const Range&, const Range&) = default;
  };

  double value = 0;
  Range range;

  friend bool operator==(const Underscan&, const Underscan&) = default;
};

}  // namespace tarnivox

#pragma once
#include <algorithm>

namespace tarnivox {

// A closed interval lowerBound...upperBound (both included); lowerBound never exceeds upperBound.
template <class T>
struct ClosedRange {
  T lowerBound{};
  T upperBound{};

  constexpr bool contains(const T& value) const { return lowerBound <= value && value <= upperBound; }
  // The nearest value inside the range.
  constexpr T clamped(const T& value) const { return std::min(std::max(value, lowerBound), upperBound); }

  friend constexpr bool operator==(const ClosedRange&, const ClosedRange&) = default;
};

// Limits a fraction to 0…1; NaN gives 0, so a bad number never reaches a table or a level.
template <class T>
constexpr T unitLimited(T value) {
  if (!(value > 0)) return 0;
  return value > 1 ? 1 : value;
}

}  // namespace tarnivox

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

}  // namespace tarnivox

#pragma once
#include <cstddef>
#include <functional>

namespace tarnivox {

// A brightness level in 0...1. The only way to make one is the limiting constructor, so a
// stored level is never NaN and never outside the range.
class Brightness {
 public:
  static constexpr int coarseSteps = 16;
  static constexpr int fineSteps = 64;

  constexpr Brightness() = default;
  // NaN and values of 0 or below give 0, values above 1 give 1.
  explicit Brightness(float value);

  float value() const { return value_; }

  // The level one key step up or down on the grid of 16 (or, when fine, 64) steps. A level
  // within 0.001 of a step of a grid point counts as lying on it.
  Brightness stepped(bool up, bool fine) const;

  friend bool operator==(Brightness a, Brightness b) { return a.value_ == b.value_; }

 private:
  float value_ = 0;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::Brightness> {
  std::size_t operator()(tarnivox::Brightness level) const noexcept {
    // Adding 0 turns -0 into +0, so that the two hash alike as they compare alike.
    return std::hash<float>{}(level.value() + 0.0f);
  }
};

#pragma once
#include <cstddef>
#include <functional>
#include <optional>

#include "Entities/XDR/XDRBoostBlock.hpp"

namespace tarnivox {

// An extra-brightness level as the HUD and the controls show it. 1 is the normal maximum.
class ExtraBrightness {
 public:
  // Share of a slider track given to the normal range 0…1; the boosted range takes the rest.
  static constexpr double normalShare = 0.75;

  // maxLevel is at least 1; level is clamped to 0…maxLevel (NaN gives 0).
  ExtraBrightness(double level, double maxLevel, std::optional<XDRBoostBlock> block);

  double level() const { return level_; }
  double maxLevel() const { return maxLevel_; }
  std::optional<XDRBoostBlock> block() const { return block_; }

  bool isBoosted() const { return level_ > 1; }
  // Position of the level on a 0…1 slider track.
  double trackPosition() const;

  friend bool operator==(const ExtraBrightness&, const ExtraBrightness&) = default;

 private:
  double level_;
  double maxLevel_;
  std::optional<XDRBoostBlock> block_;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::ExtraBrightness> {
  std::size_t operator()(const tarnivox::ExtraBrightness& value) const noexcept;
};

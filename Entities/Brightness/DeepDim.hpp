#pragma once
#include <optional>

#include "Entities/Brightness/Brightness.hpp"
#include "Entities/Brightness/BrightnessBackend.hpp"

// Dimming below the panel's minimum. A depth is a Brightness: 0 = none, 1 = deepest.
namespace tarnivox::DeepDim {

// The share of the gamma table kept at the greatest depth.
inline constexpr float floor = 0.03f;
// The panel level at or below which a down key may enter deep dim.
inline constexpr float entryLevel = 0.005f;

// 1 − 0.97 × depth.
float multiplier(Brightness depth);
// Only displays with a panel or DDC/CI backend are dimmed further by the gamma table.
bool applies(std::optional<BrightnessBackend> backend);
// The new depth for a brightness key, or nothing when the key is not deep dim's. Inside deep
// dim a down key deepens and an up key lightens (leaving it gives a present depth of 0); at
// depth 0 only a down key enters, when allowed and the level is at most `entryLevel`.
std::optional<Brightness> next(bool up, bool fine, float level, Brightness deep, bool canEnter);

}  // namespace tarnivox::DeepDim

#pragma once
// Values the presets' and rules' page tests share: the hardware keys of the built-in desk's panel
// and its 27-inch monitor as presets and rules store them, a display mode, brightness settings.
#include <cstdint>
#include <string>

#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Preset/Preset.hpp"

namespace tarnivox::pages_test {

inline const std::string kPanel = "1552-41010-0";
inline const std::string kMonitor = "4268-200-22";

inline DisplayMode mode(std::int32_t id, std::int64_t width, std::int64_t height, std::int64_t pixelWidth,
                        double rate) {
  return {id, width, height, pixelWidth, pixelWidth * height / width, rate, true};
}

inline DisplaySettings brightness(float level) {
  DisplaySettings settings;
  settings.brightness = level;
  return settings;
}

}  // namespace tarnivox::pages_test

#pragma once
// The names users see for a monitor's input sources (VCP 0x60) and colour presets (VCP 0x14),
// numbered as MCCS numbers them, and the colour temperature of the presets that stand for one.

#include <cstdint>
#include <optional>
#include <string>

namespace tarnivox::MonitorNames {

// "HDMI 1" for 17; "Вход 1A" for a value without a standard name.
std::string input(std::uint8_t value);
// "6500 K" for 5; "Режим 0E" for a value without a standard name.
std::string preset(std::uint8_t value);
// 4000 … 11500 for the presets 3 … 10; nothing for the others.
std::optional<double> kelvin(std::uint8_t preset);

}  // namespace tarnivox::MonitorNames

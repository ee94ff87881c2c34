#pragma once
// The MCCS control codes that Tarnivox drives over DDC/CI.

#include <array>
#include <cstdint>
#include <optional>

namespace tarnivox {

enum class VCPCode : std::uint8_t {
  brightness = 0x10,
  contrast = 0x12,
  volume = 0x62,
  mute = 0x8D,
  restoreBrightnessContrast = 0x06,
  restoreColor = 0x08,
  colorPreset = 0x14,
  redGain = 0x16,
  greenGain = 0x18,
  blueGain = 0x1A,
  sharpness = 0x87,
  input = 0x60,
  power = 0xD6,
};

// Declaration order, which is also the order controls are listed in.
inline constexpr std::array<VCPCode, 13> kAllVCPCodes = {
    VCPCode::brightness, VCPCode::contrast,    VCPCode::volume,   VCPCode::mute,
    VCPCode::restoreBrightnessContrast,        VCPCode::restoreColor,
    VCPCode::colorPreset, VCPCode::redGain,    VCPCode::greenGain, VCPCode::blueGain,
    VCPCode::sharpness,  VCPCode::input,       VCPCode::power,
};

constexpr std::uint8_t rawValue(VCPCode code) { return static_cast<std::uint8_t>(code); }

// Nothing for a byte that is not one of our codes.
constexpr std::optional<VCPCode> vcpCodeFromRaw(std::uint8_t raw) {
  for (const auto code : kAllVCPCodes)
    if (rawValue(code) == raw) return code;
  return std::nullopt;
}

}  // namespace tarnivox

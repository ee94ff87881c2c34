#pragma once
// The MCCS control codes that Tarnivox drives over DDC/CI.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnivox {

enum class VCPCode : std::uint8_t {
  brightness = 0x10,
  contrast = 0x12,
  volume = 0x62,
  mute = 0x8D,
  restoreBrightnessContrast = 0x05,  // factory luminance and contrast (0x06 would be geometry)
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

// The case name, as log lines write a code ("volume", "colorPreset").
constexpr std::string_view vcpCodeName(VCPCode code) {
  switch (code) {
    case VCPCode::brightness: return "brightness";
    case VCPCode::contrast: return "contrast";
    case VCPCode::volume: return "volume";
    case VCPCode::mute: return "mute";
    case VCPCode::restoreBrightnessContrast: return "restoreBrightnessContrast";
    case VCPCode::restoreColor: return "restoreColor";
    case VCPCode::colorPreset: return "colorPreset";
    case VCPCode::redGain: return "redGain";
    case VCPCode::greenGain: return "greenGain";
    case VCPCode::blueGain: return "blueGain";
    case VCPCode::sharpness: return "sharpness";
    case VCPCode::input: return "input";
    case VCPCode::power: return "power";
  }
  return "unknown";
}

// Nothing for a byte that is not one of our codes.
constexpr std::optional<VCPCode> vcpCodeFromRaw(std::uint8_t raw) {
  for (const auto code : kAllVCPCodes)
    if (rawValue(code) == raw) return code;
  return std::nullopt;
}

}  // namespace tarnivox

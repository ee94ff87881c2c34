#pragma once
// Key combinations in X's terms: the key symbol of a combination's key and its modifier mask
// (⌘ is Super, ⌥ Alt, ⌃ Control, ⇧ Shift).

#include <cstdint>
#include <optional>

#include "Entities/Hotkey/KeyCombo.hpp"

namespace tarnivox::XKeySymbols {

std::optional<std::uint32_t> keysym(const KeyCombo& combo);
std::uint16_t modifiers(const KeyCombo& combo);

// The media keys' symbols.
inline constexpr std::uint32_t monBrightnessUp = 0x1008FF02;
inline constexpr std::uint32_t monBrightnessDown = 0x1008FF03;
inline constexpr std::uint32_t audioLowerVolume = 0x1008FF11;
inline constexpr std::uint32_t audioMute = 0x1008FF12;
inline constexpr std::uint32_t audioRaiseVolume = 0x1008FF13;

}  // namespace tarnivox::XKeySymbols

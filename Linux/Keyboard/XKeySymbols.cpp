/*
 * Translates a key combination into the key symbol and the modifier mask that X grabs work with,
 * keeping no state. A key's name is tried as a function key, then in the table of special keys,
 * then as a single character; a name that fits none of them has no symbol, and the caller has to
 * handle that.
 */
#include "Linux/Keyboard/XKeySymbols.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "Linux/Keyboard/XKeyGrabs.hpp"

namespace tarnivox::XKeySymbols {

namespace {
constexpr std::uint32_t functionKey1 = 0xFFBE;
constexpr std::array<std::pair<std::string_view, std::uint32_t>, 14> kSpecialKeys{{{"↩", 0xFF0D},
                                                                                  {"⇥", 0xFF09},
                                                                                  {"Space", 0x20},
                                                                                  {"⌫", 0xFF08},
                                                                                  {"⎋", 0xFF1B},
                                                                                  {"⌦", 0xFFFF},
                                                                                  {"↖", 0xFF50},
                                                                                  {"↘", 0xFF57},
                                                                                  {"⇞", 0xFF55},
                                                                                  {"⇟", 0xFF56},
                                                                                  {"←", 0xFF51},
                                                                                  {"↑", 0xFF52},
                                                                                  {"→", 0xFF53},
                                                                                  {"↓", 0xFF54}}};
}  // namespace

std::optional<std::uint32_t> keysym(const KeyCombo& combo) {
  const auto name = combo.keyName();
  if (name.starts_with("#")) return std::nullopt;
  // F5 gives 0xFFBE + 5 - 1 = 0xFFC2. A plain "F" is one byte long, so it passes on to the letters
  // below.
  if (name.size() > 1 && name[0] == 'F' && name[1] >= '1' && name[1] <= '9')
    return functionKey1 + static_cast<std::uint32_t>(std::stoul(name.substr(1))) - 1;
  // This must come before the length test, because the table's names are all longer than one byte
  // in UTF-8.
  for (const auto& [special, symbol] : kSpecialKeys)
    if (special == name) return symbol;
  if (name.size() != 1) return std::nullopt;
  // The unsigned cast keeps a byte above 127 from turning negative and then into a huge symbol.
  // "A" (65) becomes 97, while "7" stays 55.
  const auto character = static_cast<unsigned char>(name[0]);
  // Letters by their lower-case symbol; digits and punctuation are their own.
  return character >= 'A' && character <= 'Z' ? character - 'A' + 'a' : character;
}

std::uint16_t modifiers(const KeyCombo& combo) {
  // The bits add up: command with shift gives 64 | 1 = 65.
  std::uint16_t mask = 0;
  if (combo.modifiers() & KeyCombo::command) mask |= XKeyGrabs::superMask;
  if (combo.modifiers() & KeyCombo::option) mask |= XKeyGrabs::altMask;
  if (combo.modifiers() & KeyCombo::control) mask |= XKeyGrabs::controlMask;
  if (combo.modifiers() & KeyCombo::shift) mask |= XKeyGrabs::shiftMask;
  return mask;
}

}  // namespace tarnivox::XKeySymbols

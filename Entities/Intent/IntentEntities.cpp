/*
 * Joins a hardware key and an input code into one identifier, and splits it again.
 */
#include "Entities/Intent/IntentEntities.hpp"

namespace tarnivox {

std::string InputEntity::identifier(std::string_view hardwareKey, std::uint8_t code) {
  return std::string(hardwareKey) + "|" + std::to_string(code);
}

std::optional<InputEntity::Parts> InputEntity::split(std::string_view identifier) {
  // Searching from the right keeps a key that itself holds "|" whole: "a|b|15" splits into "a|b"
  // and "15".
  const auto bar = identifier.rfind('|');
  if (bar == std::string_view::npos) return std::nullopt;
  return Parts{std::string(identifier.substr(0, bar)), std::string(identifier.substr(bar + 1))};
}

}  // namespace tarnivox

#pragma once
// The objects automation actions name, which only the running application knows: a display (by
// hardware key), a preset (by identifier) and a monitor's input (hardware key, "|", the input's
// code in decimal). The identifiers are what saved scripts keep; the names are shown.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Entities/Common/Uuid.hpp"

namespace tarnivox {

struct DisplayEntity {
  static constexpr std::string_view typeTitle = "Экран";
  std::string id;  // hardware key
  std::string name;
  const std::string& title() const { return name; }
  friend bool operator==(const DisplayEntity&, const DisplayEntity&) = default;
};

struct PresetEntity {
  static constexpr std::string_view typeTitle = "Пресет";
  Uuid id;
  std::string name;
  const std::string& title() const { return name; }
  friend bool operator==(const PresetEntity&, const PresetEntity&) = default;
};

struct InputEntity {
  static constexpr std::string_view typeTitle = "Вход монитора";
  std::string id;           // hardware key, "|", code in decimal
  std::string displayName;  // subtitle
  std::string name;         // the user's name for the input, else its standard name
  const std::string& title() const { return name; }
  const std::string& subtitle() const { return displayName; }
  friend bool operator==(const InputEntity&, const InputEntity&) = default;

  // "1552-41006-12345" and 0x0F give "1552-41006-12345|15".
  static std::string identifier(std::string_view hardwareKey, std::uint8_t code);
  // An identifier split at its last "|": the display before it, the input after it; nothing when
  // it holds no "|".
  struct Parts {
    std::string display;
    std::string input;
    friend bool operator==(const Parts&, const Parts&) = default;
  };
  static std::optional<Parts> split(std::string_view identifier);
};

}  // namespace tarnivox

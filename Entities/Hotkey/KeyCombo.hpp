#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Entities/Common/Json.hpp"

namespace tarnivox {

// A global hotkey's key combination: a virtual key code and a modifier mask.
class KeyCombo {
 public:
  static constexpr std::uint32_t command = 0x100;
  static constexpr std::uint32_t shift = 0x200;
  static constexpr std::uint32_t option = 0x800;
  static constexpr std::uint32_t control = 0x1000;
  static constexpr std::uint32_t modifierMask = command | shift | option | control;

  // Super+Alt+D, the control panel's hotkey.
  static const KeyCombo controlPanel;

  // Keeps only the four modifier bits.
  KeyCombo(std::uint32_t keyCode, std::uint32_t modifiers) : keyCode_(keyCode), modifiers_(modifiers & modifierMask) {}

  std::uint32_t keyCode() const { return keyCode_; }
  std::uint32_t modifiers() const { return modifiers_; }

  // A combination with Super, Alt or Ctrl, or a function key on its own.
  bool isAcceptable() const;
  // The combination as Linux desktops write it, for the user and the log: the modifiers in the
  // order Super, Ctrl, Alt, Shift, then the key's label, joined by "+": "Super+Alt+D".
  std::string label() const;
  // The key alone as the user reads it: "F1", "Пробел", "Esc", "D", or "#<code>".
  std::string keyLabel() const;
  // The key alone by the name the key tables use: "F1", "Space", "D", or "#<code>" for a key
  // without a name.
  std::string keyName() const;
  // The key code of a named key ("F5", "⎋", "D"); nothing for a name no key has.
  static std::optional<std::uint32_t> keyCodeNamed(std::string_view name);

  friend bool operator==(const KeyCombo&, const KeyCombo&) = default;

  Json toJson() const { return Json{{"keyCode", keyCode_}, {"modifiers", modifiers_}}; }
  // Keeps stored modifier bits as they are.
  static KeyCombo fromJson(const Json& value);

 private:
  struct Stored {};
  KeyCombo(Stored, std::uint32_t keyCode, std::uint32_t modifiers) : keyCode_(keyCode), modifiers_(modifiers) {}

  std::uint32_t keyCode_;
  std::uint32_t modifiers_;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::KeyCombo> {
  std::size_t operator()(const tarnivox::KeyCombo& combo) const noexcept {
    return (static_cast<std::size_t>(combo.keyCode()) << 32) ^ combo.modifiers();
  }
};

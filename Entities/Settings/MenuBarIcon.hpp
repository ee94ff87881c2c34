#pragma once
#include <optional>
#include <string_view>

#include "Entities/Common/PropertyValue.hpp"

namespace tarnivox {

// Whether the application shows its status item in the menu bar: the Boolean under this key;
// a missing key, or a value that is no Boolean, means shown.
struct MenuBarIcon {
  static constexpr std::string_view defaultsKey = "showsMenuBarIcon";

  static bool isShown(const std::optional<PropertyValue>& stored) {
    const bool* shown = stored ? stored->get<bool>() : nullptr;
    return shown ? *shown : true;
  }
};

}  // namespace tarnivox

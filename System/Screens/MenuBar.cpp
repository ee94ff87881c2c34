/*
 * Decodes the desk's menu bar settings, falling back to a visible bar of the default height.
 */
#include "System/Screens/MenuBar.hpp"

#include <cmath>

namespace tarnivox {

MenuBar MenuBar::fromJson(const Json& value) {
  json::requireObject(value, "menuBar");
  MenuBar menuBar;
  menuBar.hidden = json::optional<bool>(value, "hidden").value_or(false);
  menuBar.height = json::optional<double>(value, "height").value_or(menuBar.height);
  // Zero is refused even for a hidden bar; hiding goes through the flag.
  if (!std::isfinite(menuBar.height) || menuBar.height <= 0) throw DecodingError("menu bar height must be positive");
  return menuBar;
}

}  // namespace tarnivox

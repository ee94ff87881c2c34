/*
 * Splits the choice into reading the environment, a decision that depends on its argument alone,
 * and writing the result back.
 */
#include "App/QtPlatformChoice.hpp"

#include <cstdlib>

namespace tarnivox {

namespace {

std::string variable(const char* name) {
  // A null pointer must not reach std::string, so an unset variable reads the same as an empty
  // one.
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::optional<std::string> QtPlatformChoice::forced(const Environment& environment) {
  if (!environment.qtPlatform.empty()) return std::nullopt;
  const bool wayland = !environment.waylandDisplay.empty() || environment.sessionType == "wayland";
  if (environment.display.empty() && environment.waylandDisplay.empty()) return "offscreen";
  // DISPLAY ":0" with WAYLAND_DISPLAY "wayland-0" gives "xcb".
  if (wayland && !environment.display.empty()) return "xcb";
  return std::nullopt;
}

QtPlatformChoice::Environment QtPlatformChoice::current() {
  return {variable("QT_QPA_PLATFORM"), variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("XDG_SESSION_TYPE")};
}

std::optional<std::string> QtPlatformChoice::apply() {
  auto platform = forced(current());
  if (platform) ::setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
  return platform;
}

}  // namespace tarnivox

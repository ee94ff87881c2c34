// Which Qt platform the application asks for before Qt starts: XWayland's in a Wayland session
// that has one, so that the windows can be placed; offscreen without any display server.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "App/QtPlatformChoice.hpp"

namespace tarnivox {
namespace {

TEST(QtPlatformChoice, RunsTheWindowsOnXWaylandInAWaylandSessionThatHasIt) {
  struct Case {
    const char* name;
    QtPlatformChoice::Environment environment;
    std::optional<std::string> forced;
  };
  const std::vector<Case> cases{
      {"GNOME on Wayland with XWayland", {"", ":0", "wayland-0", "wayland"}, "xcb"},
      {"a Wayland display without the session type", {"", ":1", "wayland-1", ""}, "xcb"},
      {"the session type without a Wayland display", {"", ":0", "", "wayland"}, "xcb"},
      {"an X session: Qt's own choice is xcb already", {"", ":0", "", "x11"}, std::nullopt},
      {"a Wayland session without XWayland: nothing else can work", {"", "", "wayland-0", "wayland"}, std::nullopt},
      {"the platform the user named is kept", {"wayland", ":0", "wayland-0", "wayland"}, std::nullopt},
      {"no display server at all", {"", "", "", "tty"}, "offscreen"},
      {"no display server, a platform named", {"minimal", "", "", ""}, std::nullopt},
  };
  for (const auto& [name, environment, forced] : cases)
    EXPECT_EQ(QtPlatformChoice::forced(environment), forced) << name;
}

}  // namespace
}  // namespace tarnivox

#pragma once
// Which Qt platform plug-in the application asks for, from the environment, before Qt starts.
//
// The HUD, the dimming overlays, the blackout windows and the floating «Пульт» stand where the
// application puts them, above everything and (the HUD) letting clicks through: a Wayland client
// can neither place its windows nor keep them out of the compositor's hands, and GNOME offers no
// layer-shell protocol. So in a Wayland session that also has an X server (XWayland: DISPLAY set)
// every window of the application runs on XWayland, where the X11 code's override-redirect,
// input-shape and placement work as in an X session. A platform the user named
// (QT_QPA_PLATFORM) is kept; without any display server the application runs offscreen.

#include <optional>
#include <string>

namespace tarnivox {

struct QtPlatformChoice {
  // The variables the choice reads (empty when unset).
  struct Environment {
    std::string qtPlatform;      // QT_QPA_PLATFORM
    std::string display;         // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string sessionType;     // XDG_SESSION_TYPE
  };

  // The plug-in to ask for; nothing to leave the choice to Qt.
  static std::optional<std::string> forced(const Environment& environment);
  static Environment current();
  // Sets QT_QPA_PLATFORM when forced() names a plug-in; what it set, for the log.
  static std::optional<std::string> apply();
};

}  // namespace tarnivox

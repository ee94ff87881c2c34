/*
 * Reads the Dock's preference and process id from the desk and ends the Dock by a real signal.
 * sendSignal checks the target against pid(), journals the request, and after an ending signal
 * places the bar anew on the main display.
 */
#include "System/Dock/DockProcess.hpp"

#include <signal.h>

#include "System/DisplayServer/DisplayServer.hpp"

namespace tarnivox {

std::optional<Json> DockProcess::orientationPreference() const {
  return desk_.read([](const Desk& desk) { return desk.capture.dock.orientation; });
}

std::optional<std::int32_t> DockProcess::pid() const {
  return desk_.read([](const Desk& desk) { return desk.capture.dock.pid; });
}

int DockProcess::sendSignal(std::int32_t target, int signal) {
  const auto registered = pid();
  const std::string line = "signal " + std::to_string(signal) + " to " + std::to_string(target);
  // kill treats 0 and negative targets as process groups, so such ids are refused even if
  // registered.
  if (!registered || *registered != target || target <= 1) {
    desk_.record(line + " refused");
    return -1;
  }
  desk_.record(line);
  ::kill(static_cast<pid_t>(target), signal);
  if (signal != SIGTERM && signal != SIGKILL) return 0;
  // The system starts the Dock again: its bar comes up on the main display.
  const Rect main = DisplayServer(desk_).bounds(DisplayServer(desk_).mainDisplay());
  desk_.modify([&](Desk& desk, auto&) {
    auto& dock = desk.capture.dock;
    if (!dock.bar) return;
    const Size size = dock.bar->size;
    // A missing or non-string preference becomes empty and falls through to the bottom edge.
    const std::string edge = dock.orientation && dock.orientation->is_string() ? dock.orientation->get<std::string>() : "";
    // The size is kept: a 60 by 400 bar on a 1000 by 800 display at the origin lands at x 0, y
    // 200.
    if (edge == "left")
      dock.bar = Rect(main.minX(), main.midY() - size.height / 2, size.width, size.height);
    else if (edge == "right")
      dock.bar = Rect(main.maxX() - size.width, main.midY() - size.height / 2, size.width, size.height);
    else
      dock.bar = Rect(main.midX() - size.width / 2, main.maxY() - size.height, size.width, size.height);
  });
  return 0;
}

}  // namespace tarnivox

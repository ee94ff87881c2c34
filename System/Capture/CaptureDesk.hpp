#pragma once
// What the desk says about screen capture and the other applications' windows: whether the
// process may capture (and whether asking grants it), the windows of other processes (for the
// window list, capture pictures and their Accessibility elements) and the system Dock (its
// "orientation" preference, its process and its bar).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct CaptureDesk {
  // A window of another application.
  struct Window {
    std::uint32_t id = 0;
    std::int32_t pid = 0;
    std::string app;  // the application's name; empty when it has none
    Rect frame;       // global points, y growing downwards
    std::int32_t layer = 0;
    bool minimized = false;
    bool fullScreen = false;
    bool onScreen = true;
    std::string title;                   // empty: an untitled window
    std::optional<std::string> bundleID;  // the application's bundle identifier, when it has one
    friend bool operator==(const Window&, const Window&) = default;
  };

  struct Dock {
    std::optional<Json> orientation;  // the "orientation" preference exactly as stored
    std::optional<std::int32_t> pid;  // absent: the Dock is not running
    std::optional<Rect> bar;          // the bar window, at the Dock level
    friend bool operator==(const Dock&, const Dock&) = default;
  };

  bool access = true;           // screen-capture access granted
  bool grantsOnRequest = true;  // asking for access grants it
  std::vector<Window> windows;
  Dock dock;

  // Reads the desk file's "capture", "windows" and "dock" members; a window that cannot be read
  // is skipped and described in `problems`.
  static CaptureDesk fromJson(const Json& root, std::vector<std::string>& problems);

  friend bool operator==(const CaptureDesk&, const CaptureDesk&) = default;
};

}  // namespace tarnivox

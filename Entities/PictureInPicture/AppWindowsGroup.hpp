#pragma once
// How an application's picture follows its windows on one display: the windows reduce to a
// snapshot, and two snapshots say whether the picture must change, stay or close.

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "Entities/Common/Geometry.hpp"

namespace tarnivox {

struct AppWindowsGroup {
  struct Window {
    std::uint32_t id = 0;
    Rect frame;
  };

  struct Snapshot {
    std::set<std::uint32_t> windows;
    Rect rect;  // in the display's own coordinates, whole points
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
  };

  struct Change {
    enum class Kind { update, none, close };
    Kind kind = Kind::none;
    bool members = false;  // update only: the set of windows changed
    bool rect = false;     // update only: the rectangle changed

    static Change update(bool members, bool rect) { return {Kind::update, members, rect}; }
    static Change none() { return {}; }
    static Change close() { return {Kind::close, false, false}; }
    friend bool operator==(const Change&, const Change&) = default;
  };

  // `windows` and `display` are in the same global coordinate space. Nothing when no window
  // has its centre on the display or the members do not overlap it.
  static std::optional<Snapshot> snapshot(const std::vector<Window>& windows, const Rect& display);
  static Change change(const Snapshot& from, const std::optional<Snapshot>& to);
};

}  // namespace tarnivox

#pragma once
// How one set of physical displays was configured: per display where it stood relative to the
// main display, whether it was main, which member it mirrored and its modes per native size.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Common/Json.hpp"
#include "Entities/Protection/SavedMode.hpp"
#include "Entities/Restore/DisplayIdentity.hpp"

namespace tarnivox {

struct DisplayProfile {
  struct Member {
    DisplayIdentity identity;
    Point origin;  // frame origin minus the main display's, in points
    // The display was main, or it mirrored a virtual display that was main.
    bool isMain = false;
    // Index in `members` of the member it mirrored; absent when it mirrored nothing or a non-member.
    std::optional<std::int64_t> mirrorOf;
    // The remembered mode per native size ("2560x1440").
    std::map<std::string, SavedMode> modes;

    friend bool operator==(const Member&, const Member&) = default;

    // {"identity", "origin": [x, y], "isMain", "mirrorOf" (left out when absent), "modes"}.
    Json toJson() const;
    static Member fromJson(const Json& value);
  };

  std::vector<Member> members;  // in the order of the display states at capture

  friend bool operator==(const DisplayProfile&, const DisplayProfile&) = default;

  // {"members": […]}, required.
  Json toJson() const;
  static DisplayProfile fromJson(const Json& value);
};

}  // namespace tarnivox

#pragma once
// The remembered configurations, one per set of physical displays seen together, least
// recently captured first; with the restore plan for the displays connected now.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Entities/Common/Json.hpp"
#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Protection/DisplayState.hpp"
#include "Entities/Restore/DisplayProfile.hpp"
#include "Entities/Restore/RestorePlan.hpp"

namespace tarnivox {

struct DisplayProfiles {
  static constexpr std::size_t limit = 24;

  struct Match {
    std::int64_t profile = 0;                 // index in `profiles`
    std::map<std::int64_t, std::int64_t> pairs;  // member index -> index among the physical displays
    friend bool operator==(const Match&, const Match&) = default;
  };

  std::vector<DisplayProfile> profiles;

  // The pixel size of the largest unscaled mode (of all modes when every one is scaled), as
  // "<width>x<height>"; absent without modes.
  static std::optional<std::string> nativeSize(const std::vector<DisplayMode>& modes);

  // The profile whose members pair one to one with the physical displays of `states`, the one
  // with most equal hardware keys (the earlier on a tie).
  std::optional<Match> match(const std::vector<DisplayState>& states) const;

  // Remembers the current configuration of the physical displays as the most recent profile.
  void capture(const std::vector<DisplayState>& states);

  // What brings the displays back to their remembered configuration; absent when no profile
  // matches. `frozen` displays get no mirroring or mode change and are never mirrored.
  std::optional<RestorePlan> plan(const std::vector<DisplayState>& states, const std::set<DisplayID>& frozen) const;

  friend bool operator==(const DisplayProfiles&, const DisplayProfiles&) = default;

  // {"profiles": […]}. An unreadable profile is skipped so that the others survive.
  Json toJson() const;
  static DisplayProfiles fromJson(const Json& value, std::size_t* skipped = nullptr);

 private:
  static std::vector<const DisplayState*> physical(const std::vector<DisplayState>& states);
};

}  // namespace tarnivox

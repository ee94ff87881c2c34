/*
 * Each update call first refreshes the remembered state from the display list and only then picks
 * an action. It changes no display itself: the caller carries out the action and keeps `off`
 * current, and until `off` is cleared a due reconnect is returned again on the next call.
 */
#include "Entities/Connection/BuiltInAutoOff.hpp"

#include <algorithm>
#include <set>

namespace tarnivox {

std::optional<BuiltInAutoOff::Action> BuiltInAutoOff::update(bool isEnabled,
                                                             const std::vector<DisplayPlacement>& physical,
                                                             Instant now) {
  std::vector<const DisplayPlacement*> displays;
  std::set<DisplayID> ids;
  for (const auto& placement : physical) {
    if (placement.isVirtual) continue;
    displays.push_back(&placement);
    ids.insert(placement.id);
  }
  const bool independent = std::any_of(displays.begin(), displays.end(), [&ids](const DisplayPlacement* p) {
    // A mirror of a display outside `ids`, such as a virtual one, still counts as independent.
    return !p->isBuiltIn && (!p->mirrorOf || *p->mirrorOf == p->id || !ids.contains(*p->mirrorOf));
  });

  if (off && ids.contains(*off)) {
    off.reset();
    leftOn_ = true;
  }

  if (independent) {
    // An external display that drops out for 2 s keeps leftOn_; an absence of 5 s or more forgets
    // it.
    if (gone_ && now - *gone_ >= grace) leftOn_ = false;
    gone_.reset();
  } else if (!gone_) {
    gone_ = now;
  }

  if (!isEnabled) {
    leftOn_ = false;
    if (off) return Action::reconnect(*off);
    return std::nullopt;
  }

  if (!gone_) {
    if (off || leftOn_) return std::nullopt;
    const auto builtIn =
        std::find_if(displays.begin(), displays.end(), [](const DisplayPlacement* p) { return p->isBuiltIn; });
    if (builtIn == displays.end()) return std::nullopt;
    return Action::disconnect((*builtIn)->id);
  }

  if (!off) return std::nullopt;
  const Duration passed = now - *gone_;
  if (passed < grace) return Action::recheck(grace - passed);
  return Action::reconnect(*off);
}

}  // namespace tarnivox

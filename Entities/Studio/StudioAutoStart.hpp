#pragma once
// When the studio switches itself on: trigger displays, optionally only in some modes, and
// optionally right after launch. Stored as JSON under "studio.autoStart".

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "Entities/Common/Json.hpp"
#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Display/ModeCondition.hpp"
#include "Entities/Restore/DisplayIdentity.hpp"
#include "Entities/Studio/StudioLayout.hpp"

namespace tarnivox {

struct StudioAutoStart {
  struct Trigger {
    DisplayIdentity display;
    std::vector<ModeCondition> modes;  // empty: any mode

    Trigger() = default;
    Trigger(DisplayIdentity display, std::vector<ModeCondition> modes)
        : display(std::move(display)), modes(std::move(modes)) {}

    // No conditions accept any mode, even none; otherwise the mode must meet one of them.
    bool accepts(const std::optional<DisplayMode>& mode) const;
    // The first condition the mode meets; none without conditions or without a mode.
    std::optional<ModeCondition> matching(const std::optional<DisplayMode>& mode) const;

    friend bool operator==(const Trigger&, const Trigger&) = default;

    // The identity's keys at this level, with "modes" and, for older readers, "mode" (the
    // first condition); both left out when there are no conditions.
    Json toJson() const;
    static Trigger fromJson(const Json& value);
  };

  bool isEnabled = false;
  std::vector<Trigger> triggers;  // in the user's order, which breaks ties
  bool atLaunch = true;
  std::optional<StudioLayout> layout;  // none: the studio's current layout

  // The first trigger that names this display.
  std::optional<Trigger> trigger(const DisplayIdentity& identity) const;

  friend bool operator==(const StudioAutoStart&, const StudioAutoStart&) = default;

  // Every key may be missing (defaults as above). A bad "layout" or a value of the wrong kind
  // throws; a trigger that cannot be read is skipped so the others stay.
  Json toJson() const;
  static StudioAutoStart fromJson(const Json& value);
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::StudioAutoStart::Trigger> {
  std::size_t operator()(const tarnivox::StudioAutoStart::Trigger& trigger) const noexcept;
};

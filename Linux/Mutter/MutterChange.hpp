#pragma once
// The configurations ApplyMonitorsConfig takes, built from the whole current state with only the
// asked change in it: every other logical monitor keeps its place, scale, transform and primary
// flag and every other monitor its mode (and underscanning). A change that makes a monitor larger
// or smaller moves the monitors right of it or below it along, and one that takes a monitor away
// closes the gap it leaves; a logical monitor left touching none of the others then moves to the
// nearest place beside them, since Mutter takes only logical monitors that touch. A change these
// functions cannot build is refused with an English reason; what Mutter itself refuses it says in
// its answer. Sizes and places count as the state's layout mode says (logical or physical pixels).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Linux/Mutter/MutterState.hpp"

namespace tarnivox {

struct MutterMonitorChoice {
  std::string connector;
  std::string modeId;
  bool underscanning = false;
  friend bool operator==(const MutterMonitorChoice&, const MutterMonitorChoice&) = default;
};

struct MutterLogicalChoice {
  int x = 0;
  int y = 0;
  double scale = 1;
  std::uint32_t transform = 0;
  bool primary = false;
  std::vector<MutterMonitorChoice> monitors;
  friend bool operator==(const MutterLogicalChoice&, const MutterLogicalChoice&) = default;
};

using MutterConfig = std::vector<MutterLogicalChoice>;

// A built configuration, or why none could be built.
struct MutterChange {
  std::optional<MutterConfig> config;
  std::string refusal;
  static MutterChange refused(std::string why) { return {std::nullopt, std::move(why)}; }
};

// What a monitor showed, to show it again.
struct MutterShown {
  std::string modeId;
  double scale = 1;
  std::uint32_t transform = 0;
  bool primary = false;
};

// The configuration the state shows, as ApplyMonitorsConfig would take it.
MutterConfig configOf(const MutterState& state);
// A logical monitor's size in layout coordinates, from its first monitor's mode.
std::pair<int, int> layoutSize(const MutterState& state, const MutterLogicalChoice& logical);

// The monitor shows `modeId` at `scale` (its mirrors keep theirs: Mutter says whether they fit).
MutterChange withMode(const MutterState& state, const std::string& connector, const std::string& modeId, double scale);
// Logical monitors move to these places (their top-left corners), given relative to the main
// one's; the one that ends at the origin becomes the main one. Places shift together so that the
// layout starts at 0, 0.
MutterChange withOrigins(const MutterState& state, const std::map<std::string, std::pair<int, int>>& origins);
MutterChange withTransform(const MutterState& state, const std::string& connector, std::uint32_t transform);
// The monitor joins `master`'s logical monitor at a size all of them offer (the master's own
// when they all offer it, else the largest they share; without one, as they are, for Mutter to
// judge), or, without a master, leaves its logical monitor for one of its own right of the others.
MutterChange withMirror(const MutterState& state, const std::string& connector,
                        const std::optional<std::string>& master);
// The monitor is left out: off.
MutterChange without(const MutterState& state, const std::string& connector);
// The monitor comes on as it was shown (its preferred mode and scale when nothing is known),
// right of the others.
MutterChange withMonitorOn(const MutterState& state, const std::string& connector,
                           const std::optional<MutterShown>& shown);

// Mutter's transform for a turn of `degrees` (0, 90, 180, 270), as RandR turns the same way, and
// back; nothing for another angle, or for a flipped transform.
std::optional<std::uint32_t> mutterTransform(std::int64_t degrees);
std::optional<std::int64_t> degreesOf(std::uint32_t transform);

}  // namespace tarnivox

/*
 * Picks one size that a whole mirror set can show, then a mode of that size for each output.
 * mirrorModes() tests sizes with nearest(), whose 0 means that an output lacks the size, and calls
 * it again to choose the final modes by refresh rate.
 */
#include "Linux/RandR/RandRMirrorModes.hpp"

#include <cmath>
#include <limits>
#include <utility>

namespace tarnivox {

namespace {

using ModeSize = std::pair<std::uint16_t, std::uint16_t>;

// The output's mode of that size whose rate is nearest `rate`; 0 when it offers none.
std::uint32_t nearest(const RandRState& state, const RandROutput& output, ModeSize size, double rate) {
  std::uint32_t best = 0;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const auto id : output.modes) {
    const auto* mode = state.mode(id);
    if (!mode || ModeSize{mode->width, mode->height} != size) continue;
    const double distance = std::abs(mode->refreshRate() - rate);
    // The strict comparison keeps the earlier mode in the output's list when two are equally near.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = id;
    }
  }
  return best;
}

}  // namespace

std::optional<std::map<std::uint32_t, std::uint32_t>> mirrorModes(const RandRState& state,
                                                                  const std::vector<const RandROutput*>& outputs,
                                                                  std::uint32_t masterMode) {
  const auto* shown = state.mode(masterMode);
  if (outputs.empty() || !shown) return std::nullopt;
  const double rate = shown->refreshRate();
  const auto offeredByAll = [&](ModeSize size) {
    for (const auto* output : outputs)
      if (!nearest(state, *output, size, rate)) return false;
    return true;
  };
  std::optional<ModeSize> size;
  if (offeredByAll({shown->width, shown->height})) {
    size = ModeSize{shown->width, shown->height};
  } else {
    // Walking the first output's modes is enough, since a shared size must be among them.
    for (const auto id : outputs.front()->modes) {
      const auto* mode = state.mode(id);
      if (!mode || !offeredByAll({mode->width, mode->height})) continue;
      // Widened to 64 bits because 65535 x 65535 would overflow the int that 16-bit operands
      // promote to.
      const auto area = [](ModeSize s) { return std::uint64_t(s.first) * s.second; };
      const ModeSize candidate{mode->width, mode->height};
      // Equal areas go to the wider size, so the result does not depend on list order: 1600x900
      // and 1440x1000 both have 1,440,000 pixels, and 1600x900 wins.
      if (!size || area(candidate) > area(*size) || (area(candidate) == area(*size) && candidate > *size))
        size = candidate;
    }
  }
  if (!size) return std::nullopt;
  std::map<std::uint32_t, std::uint32_t> modes;
  // nearest() cannot give 0 here, as the size has passed offeredByAll().
  for (const auto* output : outputs) modes[output->id] = nearest(state, *output, *size, rate);
  // The master keeps the very mode it shows when that is of the size.
  if (ModeSize{shown->width, shown->height} == *size) modes[outputs.front()->id] = masterMode;
  return modes;
}

}  // namespace tarnivox

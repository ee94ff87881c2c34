#pragma once
// The modes of one point size and one HiDPI flag, gathered into one choice for the pickers,
// and the operations that turn a display's mode list into those choices.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Common/PixelSize.hpp"

namespace tarnivox {

struct ResolutionGroup {
  std::int64_t width = 0;   // points
  std::int64_t height = 0;  // points
  bool isHiDPI = false;
  std::vector<DisplayMode> modes;  // best first: highest rate, then largest pixel width

  // "1512x982@hidpi", "2560x1440"; also the id of the custom resolution of that size.
  std::string id() const { return idFor(width, height, isHiDPI); }
  static std::string idFor(std::int64_t width, std::int64_t height, bool isHiDPI);
  // Same point size and HiDPI flag; the refresh rate plays no part.
  bool contains(const DisplayMode& mode) const;
  // The mode to switch to when the group is picked: the current refresh rate when the group
  // offers it exactly, else the best mode. `modes` must not be empty.
  const DisplayMode& preferredMode(const std::optional<DisplayMode>& current) const;
  // The group of the same width and HiDPI flag that differs only by the strip beside the
  // camera housing (height ratio 0.93...0.985), the first in list order.
  std::optional<ResolutionGroup> notchPair(std::span<const ResolutionGroup> groups) const;

  // The usable modes of a display gathered into groups, in picker order: widest first, then
  // tallest, the HiDPI group before the other of the same size.
  static std::vector<ResolutionGroup> groups(std::span<const DisplayMode> modes);
  // At most `limit` groups around the current mode, in input order.
  static std::vector<ResolutionGroup> compact(std::span<const ResolutionGroup> groups,
                                              const std::optional<DisplayMode>& current, std::int64_t limit);
  // The six best groups and every pinned one, pinned groups first.
  static std::vector<ResolutionGroup> compact(std::span<const ResolutionGroup> groups,
                                              const std::optional<DisplayMode>& current,
                                              const std::set<std::string>& pinned);
  // Stable partition: pinned groups first.
  static std::vector<ResolutionGroup> pinnedFirst(std::span<const ResolutionGroup> groups,
                                                  const std::set<std::string>& pinned);

  // The panel's native pixel size: the largest non-HiDPI mode, else the largest mode.
  static std::optional<PixelSize> nativePixels(std::span<const ResolutionGroup> groups);
  // A few groups of the panel's own shape from the largest text to the most space, the
  // current mode's group always among them; sorted by point width, at most `limit` long.
  static std::vector<ResolutionGroup> scaleSteps(std::span<const ResolutionGroup> groups,
                                                 const std::optional<DisplayMode>& current, std::int64_t limit);

  friend bool operator==(const ResolutionGroup&, const ResolutionGroup&) = default;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::ResolutionGroup> {
  std::size_t operator()(const tarnivox::ResolutionGroup& group) const noexcept;
};

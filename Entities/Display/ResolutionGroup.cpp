/*
 * Sorts a flat list of display modes into groups that share a point size and HiDPI flag, then
 * derives shorter lists from those groups for display. Grouping comes first: it removes duplicates
 * and orders the modes inside each group, which the choice of a preferred mode builds on. The
 * shortening functions rank, pin or sample groups and return copies, leaving their input
 * untouched. Group ids link pinned and chosen groups back to the list.
 */
#include "Entities/Display/ResolutionGroup.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

#include "Entities/Common/Hash.hpp"
#include "Entities/Common/IntegerRounding.hpp"

namespace tarnivox {
namespace {

// Point size, pixel size and refresh rate in hundredths of a hertz: modes equal in all of
// these are one choice.
using Key = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t>;
// Point size and HiDPI flag: the group a mode belongs to.
using GroupKey = std::tuple<std::int64_t, std::int64_t, bool>;

// Takes HiDPI as two pixels a point, so a 1920-point HiDPI group and a plain 3840 one both count
// as 3840.
std::int64_t effectivePixelWidth(const ResolutionGroup& group) { return group.isHiDPI ? group.width * 2 : group.width; }

// Narrowest first; groups of equal width keep the order they came in.
void sortByWidth(std::vector<ResolutionGroup>& groups) {
  std::stable_sort(groups.begin(), groups.end(),
                   [](const ResolutionGroup& a, const ResolutionGroup& b) { return a.width < b.width; });
}

}  // namespace

// 1920 by 1080 gives "1920x1080@hidpi" with the flag and "1920x1080" without, so both forms of one
// size can be kept or pinned separately.
std::string ResolutionGroup::idFor(std::int64_t width, std::int64_t height, bool isHiDPI) {
  return std::to_string(width) + "x" + std::to_string(height) + (isHiDPI ? "@hidpi" : "");
}

bool ResolutionGroup::contains(const DisplayMode& mode) const {
  return mode.width == width && mode.height == height && mode.isHiDPI() == isHiDPI;
}

// Looks only at the refresh rate of `current`, compared exactly, and otherwise falls back to the
// first mode, which is the fastest in a group built by groups(). The group must hold at least one
// mode, and the returned reference lives only as long as the group's list.
const DisplayMode& ResolutionGroup::preferredMode(const std::optional<DisplayMode>& current) const {
  if (current) {
    for (const auto& mode : modes)
      if (mode.refreshRate == current->refreshRate) return mode;
  }
  return modes.front();
}

// Finds the first group of the same width and HiDPI flag whose height differs by a few percent.
// Heights 982 and 945 give 0.962 and pair up; 1200 and 1080 give 0.9 and do not. Dividing the
// smaller by the larger makes the test work from either side.
std::optional<ResolutionGroup> ResolutionGroup::notchPair(std::span<const ResolutionGroup> groups) const {
  for (const auto& other : groups) {
    if (other.width != width || other.isHiDPI != isHiDPI || other.height == height) continue;
    const double ratio = static_cast<double>(std::min(height, other.height)) /
                         static_cast<double>(std::max(height, other.height));
    if (ratio >= 0.93 && ratio <= 0.985) return other;
  }
  return std::nullopt;
}

std::vector<ResolutionGroup> ResolutionGroup::groups(std::span<const DisplayMode> modes) {
  std::set<Key> seen;
  std::map<GroupKey, std::vector<DisplayMode>> buckets;
  for (const auto& mode : modes) {
    // Dropped before the duplicate check, so an unusable mode can't claim the key of a usable one.
    if (!mode.isUsableForDesktop) continue;
    const Key key{mode.width, mode.height, mode.pixelWidth, mode.pixelHeight,
                  roundedHalfAwayFromZero(mode.refreshRate * 100)};
    // The first of several equal modes stays. Rates of 59.94 and 60 become 5994 and 6000 and
    // remain two choices, while 59.94 and 59.941 merge.
    if (!seen.insert(key).second) continue;
    buckets[GroupKey{mode.width, mode.height, mode.isHiDPI()}].push_back(mode);
  }
  std::vector<ResolutionGroup> out;
  out.reserve(buckets.size());
  for (auto& [key, bucket] : buckets) {
    // Fastest first, then most pixels across; the front mode is what preferredMode falls back to.
    std::stable_sort(bucket.begin(), bucket.end(), [](const DisplayMode& a, const DisplayMode& b) {
      if (a.refreshRate != b.refreshRate) return a.refreshRate > b.refreshRate;
      return a.pixelWidth > b.pixelWidth;
    });
    out.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), std::move(bucket)});
  }
  // Largest first, with the HiDPI form ahead of the plain one at the same size. No two groups tie,
  // since the map has one bucket for each size and flag.
  std::sort(out.begin(), out.end(), [](const ResolutionGroup& a, const ResolutionGroup& b) {
    if (a.width != b.width) return a.width > b.width;
    if (a.height != b.height) return a.height > b.height;
    return a.isHiDPI && !b.isHiDPI;
  });
  return out;
}

std::vector<ResolutionGroup> ResolutionGroup::compact(std::span<const ResolutionGroup> groups,
                                                      const std::optional<DisplayMode>& current, std::int64_t limit) {
  // Beyond this point the limit is below the number of groups, which keeps the loop over `ranking`
  // further down within bounds.
  if (limit >= static_cast<std::int64_t>(groups.size())) return {groups.begin(), groups.end()};
  // The widest pixel width among all modes, the mark that groups are ranked against.
  std::int64_t reference = 0;
  for (const auto& group : groups)
    for (const auto& mode : group.modes) reference = std::max(reference, mode.pixelWidth);

  std::vector<std::size_t> ranking(groups.size());
  for (std::size_t i = 0; i < ranking.size(); ++i) ranking[i] = i;
  const auto holdsCurrent = [&](const ResolutionGroup& group) { return current && group.contains(*current); };
  // The current mode's group comes first, then HiDPI groups, then those closest to the reference.
  // With a reference of 3840, HiDPI widths of 1920 and 1680 lie 0 and 480 away. Ties keep the
  // input order, so earlier groups win.
  std::stable_sort(ranking.begin(), ranking.end(), [&](std::size_t ai, std::size_t bi) {
    const auto& a = groups[ai];
    const auto& b = groups[bi];
    if (holdsCurrent(a) != holdsCurrent(b)) return holdsCurrent(a);
    if (a.isHiDPI != b.isHiDPI) return a.isHiDPI;
    const auto da = std::abs(effectivePixelWidth(a) - reference);
    const auto db = std::abs(effectivePixelWidth(b) - reference);
    return da < db;
  });

  std::set<std::string> kept;
  // A negative limit counts as zero and keeps nothing.
  const auto keep = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
  for (std::size_t i = 0; i < keep; ++i) kept.insert(groups[ranking[i]].id());
  std::vector<ResolutionGroup> out;
  // Ranking decides only who stays; the result follows the order of the input.
  for (const auto& group : groups)
    if (kept.contains(group.id())) out.push_back(group);
  return out;
}

std::vector<ResolutionGroup> ResolutionGroup::compact(std::span<const ResolutionGroup> groups,
                                                      const std::optional<DisplayMode>& current,
                                                      const std::set<std::string>& pinned) {
  // Pinned groups move to the front, so they win ties in the ranking and lead the result.
  const auto reordered = pinnedFirst(groups, pinned);
  std::set<std::string> chosen = pinned;
  // Pins come on top of the best six: two pinned groups outside those six make eight. A pinned id
  // that matches no group adds nothing.
  for (const auto& group : compact(reordered, current, 6)) chosen.insert(group.id());
  std::vector<ResolutionGroup> out;
  for (const auto& group : reordered)
    if (chosen.contains(group.id())) out.push_back(group);
  return out;
}

std::vector<ResolutionGroup> ResolutionGroup::pinnedFirst(std::span<const ResolutionGroup> groups,
                                                          const std::set<std::string>& pinned) {
  std::vector<ResolutionGroup> out(groups.begin(), groups.end());
  // Stable, so both the pinned groups and the rest keep their own order.
  std::stable_partition(out.begin(), out.end(),
                        [&](const ResolutionGroup& group) { return pinned.contains(group.id()); });
  return out;
}

std::optional<PixelSize> ResolutionGroup::nativePixels(std::span<const ResolutionGroup> groups) {
  const DisplayMode* largestPlain = nullptr;
  const DisplayMode* largestAny = nullptr;
  const auto area = [](const DisplayMode& mode) { return mode.pixelWidth * mode.pixelHeight; };
  for (const auto& group : groups) {
    for (const auto& mode : group.modes) {
      if (!largestAny || area(mode) > area(*largestAny)) largestAny = &mode;
      if (!mode.isHiDPI() && (!largestPlain || area(mode) > area(*largestPlain))) largestPlain = &mode;
    }
  }
  // The largest plain mode wins even over a HiDPI mode with more pixels: plain 2560 by 1440 beats
  // a HiDPI mode backed by 5120 by 2880. HiDPI modes count only when there is no plain one.
  const DisplayMode* native = largestPlain ? largestPlain : largestAny;
  if (!native) return std::nullopt;
  return PixelSize{native->pixelWidth, native->pixelHeight};
}

std::vector<ResolutionGroup> ResolutionGroup::scaleSteps(std::span<const ResolutionGroup> groups,
                                                         const std::optional<DisplayMode>& current,
                                                         std::int64_t limit) {
  const auto native = nativePixels(groups);
  // The even spacing below divides by limit - 1, so a limit of 1 must not get through.
  if (!native || native->height <= 0 || limit < 2) return {};

  // Only shapes within 2 % of the native one stay. Against 3024 by 1964, a group of 1512 by 982
  // fits, while 1512 by 945 is 3.9 % off and is left out.
  const double nativeAspect = static_cast<double>(native->width) / static_cast<double>(native->height);
  std::vector<ResolutionGroup> sameShape;
  for (const auto& group : groups) {
    const double aspect = static_cast<double>(group.width) / static_cast<double>(group.height);
    // A group without a size gives no number here and so no match.
    if (std::abs(aspect / nativeAspect - 1) < 0.02) sameShape.push_back(group);
  }
  std::vector<ResolutionGroup> sharp;
  for (const auto& group : sameShape)
    if (group.isHiDPI) sharp.push_back(group);

  std::vector<ResolutionGroup> candidates;
  // With fewer than three HiDPI sizes, plain ones fill up the list.
  if (sharp.size() < 3) {
    // A size offered both ways is listed only in its HiDPI form.
    for (const auto& group : sameShape) {
      const bool hasSharpForm = std::any_of(sharp.begin(), sharp.end(), [&](const ResolutionGroup& s) {
        return s.width == group.width && s.height == group.height;
      });
      if (group.isHiDPI || !hasSharpForm) candidates.push_back(group);
    }
  } else {
    candidates = sharp;
    // For a native width of 3840, a widest step of 2560 gives 1.5 * 2560 = 3840 and lets the
    // native size in; 1920 gives 2880 and does not.
    std::int64_t widest = sharp.front().width;
    for (const auto& group : sharp) widest = std::max(widest, group.width);
    // The native one-to-one size joins only when the HiDPI steps reach two thirds of it.
    if (1.5 * static_cast<double>(widest) >= static_cast<double>(native->width) && native->width > widest) {
      const auto nativeGroup = std::find_if(sameShape.begin(), sameShape.end(), [&](const ResolutionGroup& group) {
        return !group.isHiDPI && group.width == native->width;
      });
      if (nativeGroup != sameShape.end()) candidates.push_back(*nativeGroup);
    }
  }
  // The sampling below picks by position, so it spans the range of sizes only when the candidates
  // are in order.
  sortByWidth(candidates);

  std::vector<ResolutionGroup> steps;
  const auto n = static_cast<std::int64_t>(candidates.size());
  if (limit < n) {
    // Spreads the picks evenly, rounding to the nearest position and keeping both ends: 5 out of 8
    // takes positions 0, 2, 4, 5 and 7. As the limit is below n, no position comes up twice.
    for (std::int64_t i = 0; i < limit; ++i)
      steps.push_back(candidates[static_cast<std::size_t>((i * (n - 1) + (limit - 1) / 2) / (limit - 1))]);
  } else {
    steps = std::move(candidates);
  }

  if (!current) return steps;
  // Searches all groups, not just the candidates, so the current one is shown even when its shape
  // differs from the native one.
  const auto currentGroup = std::find_if(groups.begin(), groups.end(),
                                         [&](const ResolutionGroup& group) { return group.contains(*current); });
  if (currentGroup == groups.end() || std::find(steps.begin(), steps.end(), *currentGroup) != steps.end())
    return steps;
  // A full list gives up the step nearest in width to make room, so the limit holds. On a tie the
  // narrower goes: for a current width of 1700, 1600 is dropped rather than 1800.
  if (static_cast<std::int64_t>(steps.size()) >= limit) {
    auto nearest = steps.begin();
    for (auto it = steps.begin(); it != steps.end(); ++it)
      if (std::abs(it->width - current->width) < std::abs(nearest->width - current->width)) nearest = it;
    steps.erase(nearest);
  }
  steps.push_back(*currentGroup);
  sortByWidth(steps);
  return steps;
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::ResolutionGroup>::operator()(const tarnivox::ResolutionGroup& group) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, group.width, group.height, group.isHiDPI);
  // Each mode is folded in after the size and flag, so the cost grows with the length of the
  // group.
  for (const auto& mode : group.modes) tarnivox::hashCombineAll(seed, mode);
  return seed;
}

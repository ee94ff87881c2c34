/*
 * Tests display modes against a condition, names conditions for the user and carries them to and
 * from JSON. The kind picks the branch in each of these, while the same width and height pair
 * serves as a pixel size or as a ratio. Conditions come from the fixed aspect list, from the modes
 * at hand or from decoded JSON.
 */
#include "Entities/Display/ModeCondition.hpp"

#include <algorithm>
#include <array>
#include <memory>


#include "Entities/Common/Hash.hpp"
#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {
namespace {

// Written by toJson and expected by fromJson, so a change to either text makes JSON that is
// already stored unreadable.
constexpr std::string_view kResolution = "resolution";
constexpr std::string_view kAspectAtLeast = "aspectAtLeast";
constexpr std::array<std::string_view, 2> kCaseNames = {kResolution, kAspectAtLeast};

}  // namespace

const std::vector<ModeCondition> ModeCondition::aspects = {
    ModeCondition::aspectAtLeast(16, 9), ModeCondition::aspectAtLeast(21, 9), ModeCondition::aspectAtLeast(32, 9)};

bool ModeCondition::matches(const DisplayMode& mode) const {
  switch (kind_) {
    case Kind::resolution:
      return mode.pixelWidth == width_ && mode.pixelHeight == height_;
    case Kind::aspectAtLeast:
      // Both heights are divisors below, so a zero or negative one on either side means no match.
      if (mode.pixelHeight <= 0 || height_ <= 0) return false;
      // For 16:9 the threshold is 1.778 * 0.99 = 1.76, so 1360 by 768, at 1.771, still matches.
      return static_cast<double>(mode.pixelWidth) / static_cast<double>(mode.pixelHeight) >=
             static_cast<double>(width_) / static_cast<double>(height_) * 0.99;
  }
  return false;
}

std::string ModeCondition::title() const {
  switch (kind_) {
    case Kind::resolution:
      return std::to_string(width_) + " \u00D7 " + std::to_string(height_);
    case Kind::aspectAtLeast:
      return std::to_string(width_) + ":" + std::to_string(height_) + " и шире";
  }
  return {};
}

std::vector<ModeCondition> ModeCondition::resolutions(std::span<const DisplayMode> modes) {
  std::vector<std::pair<std::int64_t, std::int64_t>> sizes;
  sizes.reserve(modes.size());
  for (const auto& mode : modes) sizes.emplace_back(mode.pixelWidth, mode.pixelHeight);
  // Descending pairs compare width first, then height; sorting also puts equal sizes side by side,
  // which std::unique needs to drop them all.
  std::sort(sizes.begin(), sizes.end(), std::greater<>());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  std::vector<ModeCondition> out;
  out.reserve(sizes.size());
  for (const auto& [width, height] : sizes) out.push_back(resolution(width, height));
  return out;
}

Json ModeCondition::toJson() const {
  return json::encodeCase(kind_ == Kind::resolution ? kResolution : kAspectAtLeast,
                          Json{{"width", width_}, {"height", height_}});
}

ModeCondition ModeCondition::fromJson(const Json& value) {
  const auto found = json::decodeCase(value, kCaseNames);
  const auto name = std::string(found.name);
  // Errors in the payload are rethrown with the case name in front, so the message tells which
  // condition failed; errors from decodeCase above pass through unchanged.
  try {
    json::requireObject(found.payload, name);
    const auto width = json::required<std::int64_t>(found.payload, "width");
    const auto height = json::required<std::int64_t>(found.payload, "height");
    return found.name == kResolution ? resolution(width, height) : aspectAtLeast(width, height);
  } catch (const DecodingError& error) {
    throw DecodingError("\"" + name + "\": " + error.what());
  }
}

std::string title(std::span<const ModeCondition> conditions, std::string_view locale) {
  std::vector<std::string> titles;
  titles.reserve(conditions.size());
  for (const auto& condition : conditions) titles.push_back(condition.title());
  return unicode::alternativesList(titles, locale);
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::ModeCondition>::operator()(const tarnivox::ModeCondition& condition) const noexcept {
  std::size_t seed = 0;
  // Covers the three fields that equality compares, so equal conditions hash alike.
  tarnivox::hashCombineAll(seed, condition.kind() == tarnivox::ModeCondition::Kind::aspectAtLeast, condition.width(),
                           condition.height());
  return seed;
}

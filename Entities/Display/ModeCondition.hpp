#pragma once
// Which display modes count for a rule or for the studio's automatic start: one exact pixel
// resolution, or any mode at least as wide, in proportion, as an aspect ratio.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Common/Json.hpp"
#include "Entities/Display/DisplayMode.hpp"

namespace tarnivox {

class ModeCondition {
 public:
  enum class Kind { resolution, aspectAtLeast };

  // A mode of exactly this pixel size.
  static ModeCondition resolution(std::int64_t width, std::int64_t height) {
    return {Kind::resolution, width, height};
  }
  // A mode whose pixel aspect ratio is at least width:height, within 1 %.
  static ModeCondition aspectAtLeast(std::int64_t width, std::int64_t height) {
    return {Kind::aspectAtLeast, width, height};
  }

  Kind kind() const { return kind_; }
  std::int64_t width() const { return width_; }
  std::int64_t height() const { return height_; }

  // Pixels only: the point size, refresh rate and desktop flag play no part.
  bool matches(const DisplayMode& mode) const;
  // "3840 × 2160" or "21:9 и шире".
  std::string title() const;

  // The aspect conditions the pickers offer: 16:9, 21:9 and 32:9.
  static const std::vector<ModeCondition> aspects;
  // One resolution condition per distinct pixel size of `modes`, widest first, then tallest.
  static std::vector<ModeCondition> resolutions(std::span<const DisplayMode> modes);

  friend bool operator==(const ModeCondition&, const ModeCondition&) = default;

  // {"resolution": {"width": 3840, "height": 2160}} or {"aspectAtLeast": {"width": 21, "height": 9}}
  Json toJson() const;
  static ModeCondition fromJson(const Json& value);

 private:
  ModeCondition(Kind kind, std::int64_t width, std::int64_t height) : kind_(kind), width_(width), height_(height) {}

  Kind kind_ = Kind::resolution;
  std::int64_t width_ = 0;
  std::int64_t height_ = 0;
};

// The conditions' titles joined as alternatives ("16:9 и шире или 3840 × 2160") by the list
// patterns of `locale` (an ICU locale id; the user-facing language by default).
std::string title(std::span<const ModeCondition> conditions, std::string_view locale = "ru");

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::ModeCondition> {
  std::size_t operator()(const tarnivox::ModeCondition& condition) const noexcept;
};

#pragma once
// A resolution the user adds by hand, in points, HiDPI or not.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Entities/Common/Json.hpp"
#include "Entities/Common/PixelSize.hpp"

namespace tarnivox {

struct ResolutionGroup;

struct CustomResolution {
  // Why a custom resolution cannot be used.
  struct Problem {
    enum class Kind { tooLarge, tooSmall, odd };
    Kind kind = Kind::tooSmall;
    PixelSize largestFitting;  // tooLarge only: the largest size in points that fits

    static Problem tooLarge(PixelSize largestFitting) { return {Kind::tooLarge, largestFitting}; }
    static Problem tooSmall() { return {Kind::tooSmall, {}}; }
    static Problem odd() { return {Kind::odd, {}}; }
    friend bool operator==(const Problem&, const Problem&) = default;
  };

  // The ratio of a width to a height, such as 16:10 or 64:27 (for 21:9).
  struct Ratio {
    std::int64_t width = 0;
    std::int64_t height = 0;
  };

  std::int64_t width = 0;   // points
  std::int64_t height = 0;  // points
  bool hiDPI = false;

  // The smallest size accepted, in points.
  static constexpr PixelSize minimum{640, 360};

  // "1920x1080@hidpi" or "1920x1080": the id of the resolution group of that size.
  std::string id() const;
  // The pixels drawn: twice the points with HiDPI.
  PixelSize pixels() const;
  // Same size and HiDPI flag; the group's modes play no part.
  bool matches(const ResolutionGroup& group) const;
  // Nothing when the resolution can be used with at most `maxPixels` pixels.
  std::optional<Problem> problem(PixelSize maxPixels) const;
  // The even height of `width` at `ratio` (a non-zero width part).
  static std::int64_t heightForWidth(std::int64_t width, Ratio ratio);

  friend bool operator==(const CustomResolution&, const CustomResolution&) = default;

  // {"width": 1920, "height": 1080, "hiDPI": true}, all three required.
  Json toJson() const;
  static CustomResolution fromJson(const Json& value);
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::CustomResolution> {
  std::size_t operator()(const tarnivox::CustomResolution& resolution) const noexcept;
};

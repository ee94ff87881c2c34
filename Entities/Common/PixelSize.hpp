#pragma once
// A width and a height in pixels (in points where a custom resolution uses it).

#include <cstddef>
#include <cstdint>
#include <functional>

#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct PixelSize {
  std::int64_t width = 0;
  std::int64_t height = 0;

  friend bool operator==(const PixelSize&, const PixelSize&) = default;

  // JSON: {"width": w, "height": h}, both required.
  Json toJson() const;
  static PixelSize fromJson(const Json& value);
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::PixelSize> {
  std::size_t operator()(const tarnivox::PixelSize& size) const noexcept;
};

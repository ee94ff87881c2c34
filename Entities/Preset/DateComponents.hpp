#pragma once
// Local wall time of a clock tick as calendar fields, each optional (Gregorian calendar;
// weekday 1 = Sunday to 7 = Saturday).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "Entities/Common/Hash.hpp"

namespace tarnivox {

struct DateComponents {
  std::optional<std::int64_t> year;
  std::optional<std::int64_t> month;
  std::optional<std::int64_t> day;
  std::optional<std::int64_t> weekday;
  std::optional<std::int64_t> hour;
  std::optional<std::int64_t> minute;

  friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::DateComponents> {
  std::size_t operator()(const tarnivox::DateComponents& c) const noexcept {
    std::size_t seed = 0;
    tarnivox::hashCombineAll(seed, c.year, c.month, c.day, c.weekday, c.hour, c.minute);
    return seed;
  }
};

#pragma once
// A display's gamma transfer tables on the simulated desk: how many entries it takes, the
// system's own tables (from its colour profile), whether it refuses tables, and the tables the
// application wrote.

#include <cstdint>
#include <optional>

#include "Entities/ColorAdjust/ChannelTables.hpp"
#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct GammaRamp {
  static constexpr std::uint32_t defaultCapacity = 256;
  static constexpr std::uint32_t maximumCapacity = 4096;

  std::uint32_t capacity = defaultCapacity;  // 0: the display has no gamma table
  bool refuses = false;                      // every table written to it is refused
  ChannelTables system;                      // the system's tables; empty: linear over `capacity`
  std::optional<ChannelTables> written;      // absent: the system's tables are in effect

  // The tables in effect now.
  ChannelTables current() const;
  // The system's tables, made linear when the desk gives none.
  ChannelTables systemTables() const;

  friend bool operator==(const GammaRamp&, const GammaRamp&) = default;

  // {"capacity": 0...4096, "refuses": bool, "red": [...], "green": [...], "blue": [...]}, all
  // optional; the three tables come together, each of 2...capacity values in 0...1.
  static GammaRamp fromJson(const Json& value);
};

}  // namespace tarnivox

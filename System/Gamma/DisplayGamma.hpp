#pragma once
// The display server's gamma transfer tables on the simulated desk: a display's capacity, reading
// and writing its tables, and giving every display its system tables back. Only online displays
// have tables. Every write and restore goes to the desk journal ("gamma table 2 256",
// "restore ColorSync settings").

#include <cstdint>
#include <optional>

#include "Entities/ColorAdjust/ChannelTables.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class DisplayGamma {
 public:
  explicit DisplayGamma(DeskState& desk) : desk_(desk) {}

  // Entries a table of the display may hold; 0 for a display without tables or not online.
  std::uint32_t tableCapacity(DisplayID display) const;
  // Copies at most `capacity` entries of each table in effect; `count` gives how many.
  std::int32_t getTransferByTable(DisplayID display, std::uint32_t capacity, float* red, float* green, float* blue,
                                  std::uint32_t* count) const;
  // Puts `count` entries per channel (2...capacity) in effect; values are limited to 0...1.
  std::int32_t setTransferByTable(DisplayID display, std::uint32_t count, const float* red, const float* green,
                                  const float* blue);
  // Every display takes its system tables again.
  void restoreColorSyncSettings();

  // Test hooks: the tables in effect (absent for a display not on the desk), whether the
  // application's tables are in effect, and making a display refuse tables.
  std::optional<ChannelTables> tablesInEffect(DisplayID display) const;
  bool hasWrittenTables(DisplayID display) const;
  void setRefusesTables(DisplayID display, bool refuses);

 private:
  DeskState& desk_;
};

}  // namespace tarnivox

#pragma once
// The display server's gamma transfer tables under the gamma dimming service: which displays
// take tables, the tables a display shows, writing the application's tables and giving every
// display the system's tables back. The simulated desk's display server is one implementation
// (DeskGammaTables); the CRTC ramps of the X server or of Mutter are others (Linux/CrtcGamma).
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>

#include "Entities/ColorAdjust/ChannelTables.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

class GammaTables {
 public:
  virtual ~GammaTables() = default;

  // Whether the display can take tables at all (an online display with a table of its own that
  // is not one of the application's virtual screens or a tablet used as a display).
  virtual bool acceptsTables(DisplayID display) const = 0;
  // The tables in effect on the display, as long as it keeps them; nothing when they cannot be
  // read.
  virtual std::optional<ChannelTables> tablesInEffect(DisplayID display) const = 0;
  // Puts the tables in effect (entry i is the output for input i/(count−1); the implementation
  // fits them to the display's own table length). 0 when done, otherwise the system's status.
  virtual std::int32_t setTables(DisplayID display, const ChannelTables& tables) = 0;
  // Every display shows the system's tables again.
  virtual void restoreSystemTables() = 0;

  // Called on the main thread when the server refused tables after setTables had answered 0 (a
  // server whose answer comes later): the display shows what it showed before, with the status.
  // The gamma dimming service sets it; unset, nobody hears of it.
  std::function<void(DisplayID display, std::int32_t status)> onRefused;
};

}  // namespace tarnivox

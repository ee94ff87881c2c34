#pragma once
// How one display is attached: connector, link rate and lanes, compression, tiling, the
// active timing and the signal colour mode. Every field is optional: a reader fills in
// only what it finds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Entities/SignalFormat/DisplayColorMode.hpp"

namespace tarnivox {

struct DisplayLink {
  enum class Connector { builtIn, hdmi, displayPort, usbC, thunderbolt, virtual_ };

  struct Timing {
    std::int64_t width = 0;        // active pixels
    std::int64_t height = 0;
    std::int64_t totalWidth = 0;   // including blanking
    std::int64_t totalHeight = 0;
    double refreshRate = 0;        // Hz

    double pixelClock() const;     // Hz
    friend bool operator==(const Timing&, const Timing&) = default;
  };

  std::optional<Connector> connector;
  std::optional<double> laneRate;  // bits per second per lane
  std::optional<std::int64_t> laneCount;
  std::optional<bool> dsc;
  std::optional<bool> tiled;
  std::optional<Timing> timing;
  std::optional<DisplayColorMode> colorMode;

  bool isEmpty() const;
  // Usable data rate of the link after channel coding, bits per second.
  std::optional<double> bandwidth() const;
  // Uncompressed data rate of the video stream, bits per second.
  std::optional<double> stream() const;
  // DisplayPort name of the lane rate ("HBR3", "UHBR10", ...).
  std::optional<std::string> rateName() const;

  // The connector's text, which is also what is shown for it.
  static std::string_view connectorText(Connector connector);
  // Exactly one of the six texts, letter for letter; nothing otherwise.
  static std::optional<Connector> connectorFromText(std::string_view text);

  friend bool operator==(const DisplayLink&, const DisplayLink&) = default;
};

}  // namespace tarnivox

/*
 * Derives figures from the raw link facts: what the link can carry, what the picture needs
 * uncompressed, and the name of the lane rate. Each calculation returns nothing when a field it
 * needs is absent, so callers can tell unknown from zero. Connector texts are converted both ways
 * through one table.
 */
#include "Entities/Display/DisplayLink.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "Entities/Common/Json.hpp"

namespace tarnivox {
namespace {

// Read in both directions, so each text must stay unique. A new connector needs a row here and a
// larger count.
constexpr json::StringTable<DisplayLink::Connector, 6> kConnectors = {{
    {DisplayLink::Connector::builtIn, "Built-in"},
    {DisplayLink::Connector::hdmi, "HDMI"},
    {DisplayLink::Connector::displayPort, "DisplayPort"},
    {DisplayLink::Connector::usbC, "USB-C"},
    {DisplayLink::Connector::thunderbolt, "Thunderbolt"},
    {DisplayLink::Connector::virtual_, "Virtual"},
}};

// DisplayPort lane rates by name, Gbit/s.
constexpr std::array<std::pair<double, std::string_view>, 7> kRateNames = {{
    {1.62e9, "RBR"},
    {2.7e9, "HBR"},
    {5.4e9, "HBR2"},
    {8.1e9, "HBR3"},
    {10e9, "UHBR10"},
    {13.5e9, "UHBR13.5"},
    {20e9, "UHBR20"},
}};

// From 10 Gbit/s per lane on, DisplayPort uses 128b/132b coding instead of 8b/10b.
constexpr double kUHBRThreshold = 10e9;

}  // namespace

// Blanking is included: totals of 2200x1125 at 60 Hz give 148.5 MHz.
double DisplayLink::Timing::pixelClock() const {
  return static_cast<double>(totalWidth) * static_cast<double>(totalHeight) * refreshRate;
}

bool DisplayLink::isEmpty() const {
  // Tests presence, not value: a `dsc` or `tiled` known to be false still counts as a fact.
  return !connector && !laneRate && !laneCount && !dsc && !tiled && !timing && !colorMode;
}

std::optional<double> DisplayLink::bandwidth() const {
  if (!laneRate || !laneCount || *laneCount <= 0) return std::nullopt;
  // Four lanes at 5.4 Gbit/s carry 21.6 x 0.8 = 17.28 Gbit/s; four at 10 Gbit/s carry about 38.79.
  const double efficiency = *laneRate < kUHBRThreshold ? 0.8 : 128.0 / 132.0;
  return static_cast<double>(*laneCount) * *laneRate * efficiency;
}

std::optional<double> DisplayLink::stream() const {
  // An unknown `dsc` counts as off; only a known true withholds the figure.
  if (dsc.value_or(false) || !timing || !colorMode || colorMode->encoding > 3) return std::nullopt;
  // Average samples per pixel: three for encodings 0 and 1, two for 2, one and a half for 3. At 8
  // bits, three components and 148.5 MHz the stream is 3.564 Gbit/s.
  const double components = colorMode->encoding <= 1 ? 3.0 : colorMode->encoding == 2 ? 2.0 : 1.5;
  return static_cast<double>(colorMode->bitDepth) * components * timing->pixelClock();
}

std::optional<std::string> DisplayLink::rateName() const {
  if (!laneRate) return std::nullopt;
  // A rate within 10 Mbit/s of a table entry takes its name, which absorbs rounding in the
  // reported value. The entries lie much further apart, so at most one can match.
  for (const auto& [rate, name] : kRateNames)
    if (std::fabs(*laneRate - rate) < 10e6) return std::string(name);
  return std::nullopt;
}

std::string_view DisplayLink::connectorText(Connector connector) { return json::enumToString(kConnectors, connector); }

std::optional<DisplayLink::Connector> DisplayLink::connectorFromText(std::string_view text) {
  return json::enumFromString(kConnectors, text);
}

}  // namespace tarnivox

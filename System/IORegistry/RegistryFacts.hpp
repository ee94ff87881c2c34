#pragma once
// What the I/O registry of the simulated desk knows of one connected display beyond the display
// server's facts: its port, the product attributes its framebuffer reports, its AV service, the
// DisplayPort transport and the timing in use. Absent fields are left out of the registry.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Base64.hpp"

namespace tarnivox {

struct RegistryFacts {
  std::optional<std::string> port;               // "disp0", "dispext1"; default from the desk order
  std::optional<std::string> productName;
  std::optional<std::string> manufacturerID;     // three letters
  std::optional<std::string> alphanumericSerial;
  std::optional<std::int64_t> week;
  std::optional<std::int64_t> year;
  std::optional<std::string> location;           // of the AV service; default "External" or "Embedded"
  bool createsService = true;                    // false: the AV service object cannot be created
  std::optional<std::string> downstream;         // framebuffer "Transport" "Downstream": "HDMI", "DP"
  std::optional<std::string> portType;           // transport "ParentPortTypeDescription": "USB-C", "HDMI", "DP"
  bool tunneled = false;
  std::vector<double> laneRates;                 // Hz per lane; no transport entry when empty
  std::optional<std::int64_t> laneCount;
  std::optional<bool> tiled;                     // remote port "DisplayHints" "Tiled"
  bool dsc = false;                              // the current timing needs compression
  // What the product attributes report in place of the display's own vendor, model and
  // serial: a registry that disagrees with the display server.
  std::optional<std::uint32_t> reportedVendor;
  std::optional<std::uint32_t> reportedModel;
  std::optional<std::uint32_t> reportedSerial;
  // Counts the times the display was plugged in; an AV service object made before the last
  // plug is stale.
  std::uint64_t plugCount = 0;
  // Installed through the AV service: what it reports in place of the display's own EDID.
  std::optional<Bytes> virtualEDID;

  friend bool operator==(const RegistryFacts&, const RegistryFacts&) = default;
};

}  // namespace tarnivox

#pragma once
// How a display takes part in mirroring, and whether HiDPI may mirror it onto a backing.

#include <cstdint>
#include <optional>

namespace tarnivox {

struct MirrorState {
  // The display this one mirrors: online with its vendor and serial numbers, or missing.
  struct Master {
    enum class Kind { online, missing };
    Kind kind = Kind::missing;
    std::uint32_t vendor = 0;  // online only
    std::uint32_t serial = 0;  // online only

    static Master online(std::uint32_t vendor, std::uint32_t serial) { return {Kind::online, vendor, serial}; }
    static Master missing() { return {Kind::missing, 0, 0}; }
    friend bool operator==(const Master&, const Master&) = default;
  };

  enum class HiDPIDecision { proceed, recover, refuse };

  bool inMirrorSet = false;
  bool hasMirrors = false;
  std::optional<Master> master;

  // `backingSerial` is the serial this display's own HiDPI backing has.
  HiDPIDecision hiDPIDecision(std::uint32_t backingSerial) const;

  friend bool operator==(const MirrorState&, const MirrorState&) = default;
};

}  // namespace tarnivox

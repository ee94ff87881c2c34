#pragma once
// One reading of an X screen's RandR configuration: its outputs (with their EDID's base block),
// CRTCs, modes, primary output and size, read in two round trips. Nothing here is kept between
// readings.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Geometry.hpp"

namespace tarnivox {

class RandRConnection;

struct RandRMode {
  // RandR's mode flags.
  static constexpr std::uint32_t interlaceFlag = 1u << 4;
  static constexpr std::uint32_t doubleScanFlag = 1u << 5;

  std::uint32_t id = 0;
  std::string name;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint32_t dotClock = 0;  // Hz
  std::uint16_t hTotal = 0;
  std::uint16_t vTotal = 0;
  std::uint32_t flags = 0;

  // Frames a second from the dot clock and the totals: an interlaced mode shows two fields a
  // frame, a double-scanned one every line twice; 0 when the server gives no timings.
  double refreshRate() const;
};

// The rotations and reflections of a CRTC, as RandR numbers them.
namespace RandRRotation {
inline constexpr std::uint16_t rotate0 = 1;
inline constexpr std::uint16_t rotate90 = 2;
inline constexpr std::uint16_t rotate180 = 4;
inline constexpr std::uint16_t rotate270 = 8;
inline constexpr std::uint16_t rotations = 0x0F;
// The angle of a rotation value in degrees (RandR turns counter-clockwise); 0 for none.
std::int64_t degrees(std::uint16_t rotation);
// The rotation bit for 0, 90, 180 or 270 degrees; nothing for another angle.
std::optional<std::uint16_t> bit(std::int64_t degrees);
}  // namespace RandRRotation

struct RandROutput {
  std::uint32_t id = 0;
  std::string name;
  std::uint8_t connection = 0;  // 0 connected, 1 disconnected, 2 unknown
  std::uint32_t crtc = 0;       // 0 without one
  std::uint32_t mmWidth = 0;
  std::uint32_t mmHeight = 0;
  std::vector<std::uint32_t> modes;  // the preferred ones first
  std::uint16_t preferredCount = 0;
  std::vector<std::uint32_t> crtcs;  // the CRTCs that can drive it
  std::vector<std::uint8_t> edid;    // the "EDID" property's first block; empty without one

  bool isConnected() const { return connection != 1; }
  bool offers(std::uint32_t mode) const;
};

struct RandRCrtc {
  std::uint32_t id = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;  // as placed: rotated by a quarter turn, the mode's height
  std::uint32_t height = 0;
  std::uint32_t mode = 0;  // 0 when the CRTC is off
  std::uint16_t rotation = RandRRotation::rotate0;
  std::uint16_t rotations = RandRRotation::rotate0;  // what it offers
  std::vector<std::uint32_t> outputs;
  std::vector<std::uint32_t> possible;

  bool isOn() const { return mode != 0 && !outputs.empty(); }
  Rect rect() const { return Rect(x, y, width, height); }
};

struct RandRState {
  std::uint32_t configTimestamp = 0;
  std::vector<RandROutput> outputs;  // in the server's order
  std::vector<RandRCrtc> crtcs;
  std::map<std::uint32_t, RandRMode> modes;
  std::uint32_t primary = 0;
  std::uint32_t width = 0;  // the screen, pixels
  std::uint32_t height = 0;
  std::uint16_t minWidth = 1;
  std::uint16_t minHeight = 1;
  std::uint16_t maxWidth = 0;
  std::uint16_t maxHeight = 0;

  // Nothing when the server answered no screen resources (the connection is gone).
  static std::optional<RandRState> read(RandRConnection& connection);

  const RandROutput* output(std::uint32_t id) const;
  const RandRCrtc* crtc(std::uint32_t id) const;
  const RandRMode* mode(std::uint32_t id) const;
};

}  // namespace tarnivox

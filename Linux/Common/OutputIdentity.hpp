#pragma once
// How a Linux machine's display lists name a monitor. The X server's outputs (RandR) and the
// kernel's DRM connectors both list the same monitors: a display keeps one id, one identity and
// one hardware key whichever of them lists it, so the DDC/CI and brightness services, the user's
// names and the presets find it in both worlds. Everything here follows from the output's name
// ("DP-1", "eDP-1") and the EDID's base block alone.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

// A display's identity: from the EDID's base block, else vendor and model 0 with a serial made
// from the output's name, so that two outputs without EDID keep apart.
struct OutputIdentity {
  std::uint32_t vendor = 0;
  std::uint32_t model = 0;
  std::uint32_t serial = 0;
  std::optional<std::string> name;  // the EDID's monitor name

  friend bool operator==(const OutputIdentity&, const OutputIdentity&) = default;
};

// `edid` may hold extension blocks; only the base block counts.
OutputIdentity outputIdentityOf(std::string_view outputName, std::span<const std::uint8_t> edid);
// The identity of a monitor whose EDID cannot be read, from what its display server reports of
// it: the three-letter vendor, the product and the serial (numbers where they are numbers), and
// its display name; an empty serial is made from the output's name, so that such monitors keep
// apart.
OutputIdentity outputIdentityOf(std::string_view outputName, std::string_view vendor, std::string_view product,
                                std::string_view serial, std::string_view displayName);
// The key of an identity: vendor, model and serial in decimal, joined by "-".
std::string hardwareKeyOf(const OutputIdentity& identity);
// eDP, LVDS and DSI outputs are the machine's own panel.
bool isBuiltInPanel(std::string_view outputName);
// The name a display goes by when the user gave it none: the EDID's monitor name, else
// "Встроенный экран" for the built-in panel, else the output's name.
std::string systemNameOf(const OutputIdentity& identity, std::string_view outputName, bool builtIn);

// The display ids of one run. An id is a hash of the output's name and the EDID's base block,
// so it outlasts mode changes, switching off and unplugging and plugging back the same monitor
// into the same port, and a new run finds it again; when another output of the run holds that
// number already, the next free one (0 is never an id).
class DisplayIDs {
 public:
  DisplayID idFor(std::string_view outputName, std::span<const std::uint8_t> edid);

 private:
  std::map<std::string, DisplayID> ids_;  // output name and EDID -> id
};

}  // namespace tarnivox

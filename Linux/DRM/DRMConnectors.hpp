#pragma once
// The kernel's DRM connectors as sysfs shows them: <root>/class/drm/card<N>-<type>-<n> (card0-DP-1,
// card1-eDP-1, …) with `status`, `enabled`, `edid` (binary), `modes` (one mode a line, the
// preferred or current one first) and the I2C adapter the connector's DDC lines are: its `ddc`
// link, an `i2c-<n>` folder inside it, or, for DisplayPort, the `i2c-<n>` folder of its AUX
// channel (`drm_dp_aux<n>/`). Every file is read as a regular file of bounded size: a missing,
// huge or odd file only leaves its field empty.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Common/Base64.hpp"

namespace tarnivox {

struct DRMConnector {
  enum class Status { connected, disconnected, unknown };
  struct Mode {
    std::int64_t width = 0;
    std::int64_t height = 0;
    friend bool operator==(const Mode&, const Mode&) = default;
  };

  std::string name;        // "card0-DP-1"
  std::string card;        // "card0"
  std::string connector;   // "DP-1"
  std::string type;        // "DP", "HDMI-A", "eDP", …
  bool builtIn = false;    // an eDP, LVDS or DSI panel
  Status status = Status::unknown;
  bool enabled = false;
  Bytes edid;              // whole blocks with the EDID header; empty when there is none
  std::optional<Mode> mode;            // the first line of `modes`
  std::optional<std::string> adapter;  // "i2c-5"
};

// The connectors under `sysfsRoot`, ordered by name; at most 256 of them.
std::vector<DRMConnector> readDRMConnectors(const std::filesystem::path& sysfsRoot);

// The pieces of sysfs text the reader interprets, each safe on any input.
namespace DRMText {

struct ConnectorName {
  std::string card;       // "card0"
  std::string connector;  // "DP-1"
  std::string type;       // "DP"
};

// "card0-DP-1" → card0, DP-1, DP; nothing for anything else ("card0", "renderD128", "version").
std::optional<ConnectorName> parseConnectorName(std::string_view name);
bool isBuiltInType(std::string_view type);
// The text of `status`: "connected", "disconnected" or anything else.
DRMConnector::Status parseStatus(std::string_view text);
// The text of `enabled`: "enabled" or not.
bool parseEnabled(std::string_view text);
// The first line of `modes` ("1920x1080", "1920x1080i"); nothing when it is not a mode.
std::optional<DRMConnector::Mode> parseMode(std::string_view text);
// "i2c-<digits>".
bool isAdapterName(std::string_view name);
// The bytes of `edid` when they are whole 128-byte blocks (at most 256) starting with the EDID
// header; empty otherwise.
Bytes acceptEDID(std::string_view bytes);

}  // namespace DRMText

}  // namespace tarnivox

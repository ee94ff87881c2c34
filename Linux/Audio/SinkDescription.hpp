#pragma once
// What the sound server tells of its default sink, and how that becomes the audio-output
// matcher's input: whether the sink goes out over HDMI or DisplayPort, and the name to match a
// display by. A pure function of the sink's property sets, so that it is tested from real ones.
//
// An ALSA sink on an HDMI/DisplayPort PCM ("hdmi-stereo…" profiles, "HDMI n"/"DP n" PCM names,
// "hdmi-output-n" ports, "hdmi:" device strings) goes out over HDMI or DisplayPort; USB and
// Bluetooth sinks, analog outputs and virtual sinks do not. The name is the monitor's own, from
// the EDID-like data the monitor sends over the link (ELD), which the server puts in the active
// port's "device.product.name"; without it the port's description where it is not the generic
// "HDMI / DisplayPort…", else the sink's description.

#include <map>
#include <optional>
#include <string>

namespace tarnivox {

struct SinkDescription {
  std::map<std::string, std::string> properties;      // the sink's property list
  std::string description;                            // the sink's description
  std::string activePort;                             // name of the sink's active port, if any
  std::string activePortDescription;                  // its description
  std::map<std::string, std::string> portProperties;  // the active port's property list on its card

  friend bool operator==(const SinkDescription&, const SinkDescription&) = default;
};

enum class SinkTransport { builtIn, hdmi, displayPort, usb, bluetooth, other };

// How the sink's sound leaves the machine.
SinkTransport sinkTransport(const SinkDescription& sink);
// The name the matcher compares with the displays' names, when the sink goes out over HDMI or
// DisplayPort; nothing otherwise.
std::optional<std::string> displayOutputName(const SinkDescription& sink);

}  // namespace tarnivox

/*
 * Sorts a sink into a transport by its properties, then picks a display name for the HDMI and
 * DisplayPort ones. The transport tests run from the most certain to the loosest and the first
 * match wins, so their order is part of the result.
 */
#include "Linux/Audio/SinkDescription.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace tarnivox {

namespace {

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// A missing key and an empty value look the same to the callers.
std::string property(const std::map<std::string, std::string>& properties, const std::string& key) {
  const auto it = properties.find(key);
  return it == properties.end() ? std::string() : it->second;
}

// Only `text` is lowered, so `prefix` must be given in lower case.
bool startsWith(std::string_view text, std::string_view prefix) { return lowered(text).starts_with(prefix); }

// "DP", "DP 1", "DP-2", "DisplayPort 0": a PCM or port named for DisplayPort alone.
bool namesDisplayPort(std::string_view name) {
  const auto text = lowered(name);
  if (text.starts_with("displayport")) return true;
  // A letter after "dp" makes another word: "DP-2" passes, "dpcm" does not.
  return text.starts_with("dp") && (text.size() == 2 || !std::isalpha(static_cast<unsigned char>(text[2])));
}

}  // namespace

SinkTransport sinkTransport(const SinkDescription& sink) {
  const auto& p = sink.properties;
  const auto api = lowered(property(p, "device.api"));
  const auto bus = lowered(property(p, "device.bus"));
  if (bus == "bluetooth" || api.starts_with("bluez")) return SinkTransport::bluetooth;
  if (bus == "usb") return SinkTransport::usb;
  // A missing device.api goes on to the name tests; a named one other than ALSA stops here.
  if (!api.empty() && api != "alsa") return SinkTransport::other;
  const auto pcmName = property(p, "alsa.name");
  const auto pcmID = property(p, "alsa.id");
  // Tested before HDMI: a PCM named "DP 1" under an "hdmi-stereo" profile is DisplayPort.
  if (namesDisplayPort(pcmName) || namesDisplayPort(pcmID)) return SinkTransport::displayPort;
  const bool hdmi = lowered(property(p, "device.profile.name")).find("hdmi") != std::string::npos ||
                    startsWith(pcmName, "hdmi") || startsWith(pcmID, "hdmi") ||
                    startsWith(sink.activePort, "hdmi-output") || startsWith(property(p, "device.string"), "hdmi:") ||
                    startsWith(property(p, "api.alsa.path"), "hdmi:");
  if (hdmi) return SinkTransport::hdmi;
  if (api == "alsa" && (bus == "pci" || lowered(property(p, "device.form_factor")) == "internal"))
    return SinkTransport::builtIn;
  return SinkTransport::other;
}

std::optional<std::string> displayOutputName(const SinkDescription& sink) {
  const auto transport = sinkTransport(sink);
  if (transport != SinkTransport::hdmi && transport != SinkTransport::displayPort) return std::nullopt;
  if (auto monitor = property(sink.portProperties, "device.product.name"); !monitor.empty()) return monitor;
  const auto& port = sink.activePortDescription;
  // "HDMI / DisplayPort 2" names no monitor and falls through to the sink's description, which is
  // returned even when empty.
  if (!port.empty() && !startsWith(port, "hdmi") && !namesDisplayPort(port)) return port;
  return sink.description;
}

}  // namespace tarnivox

#include "Platform/Audio/AudioOutputMatcher.hpp"

#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {

AudioOutputMatcher::AudioOutputMatcher(const DeskState& desk) : desk_(desk) {}

std::optional<std::string> AudioOutputMatcher::outputDeviceName() const {
  const auto hardware = AudioHardware::open(desk_);
  if (!hardware) return std::nullopt;
  AudioHardware::DeviceID device = AudioHardware::unknownDevice;
  if (hardware->defaultOutputDevice(device) != AudioHardware::noError || device == AudioHardware::unknownDevice)
    return std::nullopt;
  std::uint32_t transport = 0;
  if (hardware->transportType(device, transport) != AudioHardware::noError) return std::nullopt;
  if (transport != AudioTransport::hdmi && transport != AudioTransport::displayPort) return std::nullopt;
  std::string name;
  if (hardware->name(device, name) != AudioHardware::noError) return std::nullopt;
  return name;
}

std::optional<DisplayID> AudioOutputMatcher::outputDisplay(const std::vector<Display>& displays) const {
  if (displays.empty()) return std::nullopt;
  const auto deviceName = outputDeviceName();
  if (!deviceName) return std::nullopt;
  // A name with no letter or digit left would lie within every name: it matches nothing.
  const auto device = unicode::lettersAndDigitsLowercased(*deviceName);
  if (device.empty()) return std::nullopt;
  std::vector<std::string> names;
  names.reserve(displays.size());
  for (const auto& display : displays) names.push_back(unicode::lettersAndDigitsLowercased(display.name()));
  for (std::size_t i = 0; i < displays.size(); ++i)
    if (names[i] == device) return displays[i].id();
  for (std::size_t i = 0; i < displays.size(); ++i)
    if (!names[i].empty() && (names[i].find(device) != std::string::npos || device.find(names[i]) != std::string::npos))
      return displays[i].id();
  return std::nullopt;
}

}  // namespace tarnivox

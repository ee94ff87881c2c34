/*
 * Finds the display whose name fits the current sound output's. The output's name is read once per
 * call, reduced to letters and digits, and compared with the display names reduced the same way,
 * in two passes over the list.
 */
#include "Platform/Audio/AudioOutputMatcher.hpp"

#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {

AudioOutputMatcher::AudioOutputMatcher(const DeskState& desk)
    : AudioOutputMatcher(std::make_shared<DeskAudioOutput>(desk)) {}

AudioOutputMatcher::AudioOutputMatcher(std::shared_ptr<const DefaultAudioOutput> output) : output_(std::move(output)) {}

std::optional<DisplayID> AudioOutputMatcher::outputDisplay(const std::vector<Display>& displays) const {
  if (displays.empty()) return std::nullopt;
  const auto deviceName = output_->displayOutputName();
  if (!deviceName) return std::nullopt;
  // A name with no letter or digit left would lie within every name: it matches nothing.
  const auto device = unicode::lettersAndDigitsLowercased(*deviceName);
  if (device.empty()) return std::nullopt;
  std::vector<std::string> names;
  names.reserve(displays.size());
  // Reduced once for both passes; names[i] belongs to displays[i].
  for (const auto& display : displays) names.push_back(unicode::lettersAndDigitsLowercased(display.name()));
  // Equality is tried on the whole list first, so a device "Panel 2" picks the display "Panel 2"
  // even when "Panel 27" stands before it.
  for (std::size_t i = 0; i < displays.size(); ++i)
    if (names[i] == device) return displays[i].id();
  // Empty names are skipped because an empty string is found in any device name.
  for (std::size_t i = 0; i < displays.size(); ++i)
    if (!names[i].empty() && (names[i].find(device) != std::string::npos || device.find(names[i]) != std::string::npos))
      return displays[i].id();
  return std::nullopt;
}

}  // namespace tarnivox

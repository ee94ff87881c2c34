#pragma once
// Which display plays the system's sound: the default output device, when it goes out over
// HDMI or DisplayPort, matched to a display by name.

#include "Entities/Services/Audio/AudioOutputSource.hpp"
#include "System/Audio/AudioHardware.hpp"

namespace tarnivox {

class AudioOutputMatcher : public AudioOutputSource {
 public:
  explicit AudioOutputMatcher(const DeskState& desk);

  // Names are compared in lower case with only letters and digits kept: first an equal name,
  // in list order, then a name that contains the device's or lies within it.
  std::optional<DisplayID> outputDisplay(const std::vector<Display>& displays) const override;

 private:
  std::optional<std::string> outputDeviceName() const;

  const DeskState& desk_;
};

}  // namespace tarnivox

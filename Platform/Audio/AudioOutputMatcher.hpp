#pragma once
// Which display plays the system's sound: the default output device, when it goes out over
// HDMI or DisplayPort, matched to a display by name. The output is the desk's unless another is
// given.

#include <memory>

#include "Entities/Services/Audio/AudioOutputSource.hpp"
#include "Platform/Audio/DefaultAudioOutput.hpp"
#include "System/Audio/AudioHardware.hpp"

namespace tarnivox {

class AudioOutputMatcher : public AudioOutputSource {
 public:
  explicit AudioOutputMatcher(const DeskState& desk);
  explicit AudioOutputMatcher(std::shared_ptr<const DefaultAudioOutput> output);

  // Names are compared in lower case with only letters and digits kept: first an equal name,
  // in list order, then a name that contains the device's or lies within it.
  std::optional<DisplayID> outputDisplay(const std::vector<Display>& displays) const override;
  void follow() const override { output_->follow(); }

 private:
  std::shared_ptr<const DefaultAudioOutput> output_;
};

}  // namespace tarnivox

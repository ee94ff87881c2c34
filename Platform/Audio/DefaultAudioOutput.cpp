/*
 * Answers which HDMI or DisplayPort output plays the sound, either by querying the desk's audio
 * hardware step by step, where any failed step ends in no name, or by passing the question to an
 * output built on first use.
 */
#include "Platform/Audio/DefaultAudioOutput.hpp"

#include "System/Audio/AudioHardware.hpp"

namespace tarnivox {

std::optional<std::string> DeskAudioOutput::displayOutputName() const {
  const auto hardware = AudioHardware::open(desk_);
  if (!hardware) return std::nullopt;
  AudioHardware::DeviceID device = AudioHardware::unknownDevice;
  // Success can still come with unknownDevice, so both are checked before the device is queried.
  if (hardware->defaultOutputDevice(device) != AudioHardware::noError || device == AudioHardware::unknownDevice)
    return std::nullopt;
  std::uint32_t transport = 0;
  if (hardware->transportType(device, transport) != AudioHardware::noError) return std::nullopt;
  if (transport != AudioTransport::hdmi && transport != AudioTransport::displayPort) return std::nullopt;
  std::string name;
  if (hardware->name(device, name) != AudioHardware::noError) return std::nullopt;
  return name;
}

// Fills the mutable output_ from const callers. make_ must return an object, as the result is
// dereferenced at once.
const DefaultAudioOutput& DeferredAudioOutput::made() const {
  if (!output_) output_ = make_();
  return *output_;
}

void DeferredAudioOutput::follow() const { made().follow(); }

std::optional<std::string> DeferredAudioOutput::displayOutputName() const { return made().displayOutputName(); }

}  // namespace tarnivox

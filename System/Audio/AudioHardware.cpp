/*
 * Answers audio property calls from the desk's one optional output. Each call looks at the desk
 * afresh, so an id obtained earlier gives badDevice once the output is gone.
 */
#include "System/Audio/AudioHardware.hpp"

#include "System/Desk/DeskState.hpp"

namespace tarnivox {

namespace {

// The desk models one device: the default output, when it has one.
constexpr AudioHardware::DeviceID kOutputDevice = 1;

}  // namespace

std::optional<AudioHardware> AudioHardware::open(const DeskState& desk) {
  if (desk.isMissing(std::string(frameworkName))) return std::nullopt;
  return AudioHardware(desk);
}

std::int32_t AudioHardware::defaultOutputDevice(DeviceID& device) const {
  // Having no output is not an error: the status is noError and the device is unknownDevice.
  device = desk_->read([](const Desk& d) { return d.audioOutput ? kOutputDevice : unknownDevice; });
  return noError;
}

std::int32_t AudioHardware::transportType(DeviceID device, std::uint32_t& transport) const {
  const auto output = desk_->read([](const Desk& d) { return d.audioOutput; });
  if (device != kOutputDevice || !output) return badDevice;
  transport = output->transport;
  return noError;
}

std::int32_t AudioHardware::name(DeviceID device, std::string& name) const {
  const auto output = desk_->read([](const Desk& d) { return d.audioOutput; });
  if (device != kOutputDevice || !output) return badDevice;
  // An output without a name is still a valid device, hence the separate status; the caller's
  // string stays untouched.
  if (!output->name) return unknownProperty;
  name = *output->name;
  return noError;
}

}  // namespace tarnivox

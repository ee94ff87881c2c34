#pragma once
// On Linux: the simulated desk's sensors; a real one is SensorProxyLightSensor (iio-sensor-proxy).
// The ambient-light sensors of the HID event system (the Mac's own and those of USB displays):
// listed when they can be read now, read in lux, and the lid flag of the power-management root
// for whether the built-in sensor is covered. Main thread only.

#include <map>
#include <optional>
#include <string>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Brightness/AmbientLightSensor.hpp"
#include "System/HID/HIDEventSystem.hpp"
#include "System/IORegistry/RegistryPlane.hpp"

namespace tarnivox {

class HIDAmbientLightSensor : public AmbientLightSensor {
 public:
  explicit HIDAmbientLightSensor(DeskState& desk);

  // Rebuilds the readable services; the first service with an id wins.
  std::vector<AmbientSensor> sensors() const override;
  // Relists once when the sensor is unknown or cannot be read.
  std::optional<double> lux(const std::string& sensorID) const override;
  bool isCovered() const override;

 private:
  std::optional<double> read(const HIDEventSystem::Service& service) const;

  Logger logger_{"AmbientLight"};
  RegistryPlane registry_;
  mutable std::optional<HIDEventSystem> events_;
  std::optional<HIDEventSystem::Client> client_;
  bool copyEvent_ = false;
  bool floatValue_ = false;
  mutable std::map<std::string, HIDEventSystem::Service> services_;
};

}  // namespace tarnivox

#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Brightness/AmbientSensor.hpp"

namespace tarnivox {

// The ambient-light sensors the brightness-sync model polls.
class AmbientLightSensor {
 public:
  virtual ~AmbientLightSensor() = default;

  // The sensors that can be read now, not yet matched to displays.
  virtual std::vector<AmbientSensor> sensors() const = 0;
  // The current illuminance of the sensor with this id, or nothing when it cannot be read.
  virtual std::optional<double> lux(const std::string& sensorID) const = 0;
  // True when the built-in sensor is covered (the lid is closed).
  virtual bool isCovered() const = 0;

  // Called on the main thread when a sensor arrived or went, where the service can tell;
  // otherwise a change is noticed the next time sensors() runs.
  std::function<void()> onSensorsChanged;
};

}  // namespace tarnivox

#pragma once
// The ambient-light sensors of another service, whose built-in sensor also counts as covered
// while logind reports the lid closed.

#include "Entities/Services/Brightness/AmbientLightSensor.hpp"
#include "Linux/Session/LogindSession.hpp"

namespace tarnivox {

class LidCoveredSensor : public AmbientLightSensor {
 public:
  LidCoveredSensor(const AmbientLightSensor& sensors, const LogindSession& session)
      : sensors_(sensors), session_(session) {}

  std::vector<AmbientSensor> sensors() const override { return sensors_.sensors(); }
  std::optional<double> lux(const std::string& sensorID) const override { return sensors_.lux(sensorID); }
  bool isCovered() const override { return session_.isLidClosed() || sensors_.isCovered(); }

 private:
  const AmbientLightSensor& sensors_;
  const LogindSession& session_;
};

}  // namespace tarnivox

#pragma once
// Whether the machine runs on its battery, from the kernel's power-supply class: the state at
// once when a stream starts, then again after every power-supply notice, changed or not (the
// rule engine ignores a state equal to the last one).
//
// On battery: no charger (a supply that is neither a battery nor a UPS, of the machine's own
// scope) is online, and a battery of the machine's own is discharging, or chargers are listed
// and all are offline. Batteries of devices (scope "Device") and UPS units never count.

#include <QObject>

#include <memory>
#include <vector>

#include "Entities/Services/Power/PowerSource.hpp"
#include "System/Power/PowerSupplyClass.hpp"

namespace tarnivox {

class PowerSourceObserver : public PowerSource {
 public:
  explicit PowerSourceObserver(PowerSupplyClass& supplies);
  ~PowerSourceObserver() override;

  EventStream<AutomationEvent> events() override;

  // Whether the machine has a battery of its own; false when nothing can be read.
  bool hasBattery() const override;
  // Whether it runs on that battery now; false when nothing can be read.
  bool onBattery() const;

  std::size_t liveStreams() const { return observations_.size(); }

 private:
  struct Observation;
  void deliver(const std::shared_ptr<Observation>& observation);

  PowerSupplyClass& supplies_;
  std::vector<std::shared_ptr<Observation>> observations_;
  std::unique_ptr<QObject> mainThread_;
};

}  // namespace tarnivox

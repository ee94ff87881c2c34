#pragma once
#include "Entities/Services/Preset/AutomationEventSource.hpp"

namespace tarnivox {

// The machine's power sources, for the rules: whether it has a battery of its own, and, as
// automation events, whether it runs on that battery.
class PowerSource : public AutomationEventSource {
 public:
  // False when nothing can be read.
  virtual bool hasBattery() const = 0;
};

}  // namespace tarnivox

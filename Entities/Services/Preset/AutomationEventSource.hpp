#pragma once
#include "Entities/Preset/AutomationEvent.hpp"
#include "Entities/Services/Common/EventStream.hpp"

namespace tarnivox {

// A source of automation events (application activation, screens asleep, clock ticks, power).
class AutomationEventSource {
 public:
  virtual ~AutomationEventSource() = default;
  // Each call starts a new observation; events arrive in order, and observing stops when the
  // consumer drops the stream.
  virtual EventStream<AutomationEvent> events() = 0;
};

}  // namespace tarnivox

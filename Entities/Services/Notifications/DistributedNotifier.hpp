#pragma once
#include <functional>
#include <string>

#include "Entities/Common/PropertyValue.hpp"

namespace tarnivox {

// System-wide notifications between applications.
class DistributedNotifier {
 public:
  virtual ~DistributedNotifier() = default;

  // Delivers at once, with no sender object.
  virtual void post(const std::string& name, const PropertyDictionary& userInfo) = 0;
  // Replaces any earlier observation: notifications of `name` whose object is a string call
  // `handler` with it on the main thread.
  virtual void observe(const std::string& name, std::function<void(std::string)> handler) = 0;
  virtual void stopObserving() = 0;
};

}  // namespace tarnivox

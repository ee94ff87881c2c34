/*
 * Declares an interface that lists devices in a plain call but connects and disconnects through
 * awaited tasks, which take the device by value so a suspended coroutine keeps its own.
 */
#pragma once
#include <vector>

#include <QCoroTask>

#include "Entities/Display/DisplayServiceErrors.hpp"
#include "Entities/Display/SidecarDevice.hpp"

namespace tarnivox {

// iPads as displays.
class SidecarService {
 public:
  virtual ~SidecarService() = default;

  virtual bool isSupported() const = 0;
  virtual std::vector<SidecarDevice> devices() const = 0;
  // Both throw DisplayConnectionError.
  virtual QCoro::Task<void> connect(SidecarDevice device) = 0;
  virtual QCoro::Task<void> disconnect(SidecarDevice device) = 0;
};

}  // namespace tarnivox

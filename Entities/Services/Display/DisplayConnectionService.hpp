#pragma once
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Display/DisplayServiceErrors.hpp"

namespace tarnivox {

// Software disconnect and reconnect.
class DisplayConnectionService {
 public:
  virtual ~DisplayConnectionService() = default;

  virtual bool isSupported() const = 0;
  // For this login session. Throws DisplayConnectionError.
  virtual void setEnabled(bool enabled, DisplayID display) = 0;
  virtual DisplayID mainDisplay() const = 0;
};

}  // namespace tarnivox

#pragma once
#include <optional>

#include "Entities/Common/Base64.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Display/DisplayServiceErrors.hpp"

namespace tarnivox {

// Replacing a display's EDID.
class EDIDOverrideService {
 public:
  virtual ~EDIDOverrideService() = default;

  virtual bool isSupported() const = 0;
  // The EDID the display presents now.
  virtual std::optional<Bytes> currentEDID(DisplayID display) const = 0;
  // Installs `edid` in place of the display's own, or removes the override when absent.
  // Throws OverrideError with the I/O status.
  virtual void setOverride(const std::optional<Bytes>& edid, DisplayID display) = 0;
};

}  // namespace tarnivox

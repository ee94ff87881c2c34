#pragma once
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Display/DisplayServiceErrors.hpp"

namespace tarnivox {

class HDRModeService {
 public:
  virtual ~HDRModeService() = default;

  virtual bool supportsHDR(DisplayID display) const = 0;
  virtual bool isHDREnabled(DisplayID display) const = 0;
  // Throws DisplayConnectionError: unsupported (facility missing or no HDR), failed(code).
  virtual void setHDR(bool enabled, DisplayID display) = 0;
};

}  // namespace tarnivox

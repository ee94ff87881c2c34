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

// A display server without an HDR switch: no display supports HDR.
class NoHDRModes : public HDRModeService {
 public:
  bool supportsHDR(DisplayID) const override { return false; }
  bool isHDREnabled(DisplayID) const override { return false; }
  void setHDR(bool, DisplayID) override { throw DisplayConnectionError(DisplayConnectionErrorCase::unsupported); }
};

}  // namespace tarnivox

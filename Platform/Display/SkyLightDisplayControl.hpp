#pragma once
// On Linux: the simulated desk's; on an X server RandRDisplayControl switches an output's CRTC off and on.
// Software disconnect and HDR through the window server's private display functions, each
// looked up by name when the service is made.

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/DisplayConnectionService.hpp"
#include "Entities/Services/Display/HDRModeService.hpp"
#include "System/SkyLight/SkyLight.hpp"

namespace tarnivox {

class SkyLightDisplayControl : public DisplayConnectionService, public HDRModeService {
 public:
  explicit SkyLightDisplayControl(DeskState& desk);

  bool isSupported() const override { return configureEnabled_; }
  void setEnabled(bool enabled, DisplayID display) override;
  DisplayID mainDisplay() const override { return server_.mainDisplay(); }

  bool supportsHDR(DisplayID display) const override;
  bool isHDREnabled(DisplayID display) const override;
  void setHDR(bool enabled, DisplayID display) override;

 private:
  Logger logger_{"SkyLight"};
  DisplayServer server_;
  std::optional<SkyLight> skyLight_;
  bool configureEnabled_ = false;
  bool supportsHDRMode_ = false;
  bool isHDRModeEnabled_ = false;
  bool setHDRModeEnabled_ = false;
};

}  // namespace tarnivox

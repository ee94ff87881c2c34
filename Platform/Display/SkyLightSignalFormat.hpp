#pragma once
// On Linux: the simulated desk's only; signal format and underscan have no counterpart (NoSignalFormat).
// Signal colour modes and underscan through the window server's private display functions.

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/SignalFormatService.hpp"
#include "System/SkyLight/SkyLight.hpp"

namespace tarnivox {

class SkyLightSignalFormat : public SignalFormatService {
 public:
  explicit SkyLightSignalFormat(DeskState& desk);

  std::vector<DisplayColorMode> colorModes(DisplayID display) const override;
  std::optional<DisplayColorMode> currentColorMode(DisplayID display) const override;
  void setColorMode(const DisplayColorMode& mode, DisplayID display) override;
  std::optional<Underscan> underscan(DisplayID display) const override;
  void setUnderscan(double value, DisplayID display) override;

 private:
  struct OutputModes {
    std::vector<OutputLinkDescription> links;
    std::int32_t current = -1;
  };
  std::optional<OutputModes> outputModes(DisplayID display) const;

  Logger logger_{"SignalFormat"};
  DisplayServer server_;
  std::optional<SkyLight> skyLight_;
  bool currentMode_ = false;
  bool linkCount_ = false;
  bool links_ = false;
  bool configureLink_ = false;
  bool underscanParameters_ = false;
  bool setUnderscanValue_ = false;
};

}  // namespace tarnivox

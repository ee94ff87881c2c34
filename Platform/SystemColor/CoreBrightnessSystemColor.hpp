#pragma once
// On Linux: the simulated desk's; on an X server X11GammaColorTemperature (gamma ramps) takes its place.
// Night Shift and True Tone through the private brightness framework's two client classes, and
// grayscale through the accessibility framework's two functions. Everything is looked up when
// the service is made; what is missing only makes its feature absent.

#include <functional>
#include <optional>
#include <string_view>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/ColorAdjust/SystemColorService.hpp"
#include "System/CoreBrightness/CoreBrightness.hpp"

namespace tarnivox {

class CoreBrightnessSystemColor : public SystemColorService {
 public:
  explicit CoreBrightnessSystemColor(DeskState& desk);

  std::optional<NightShiftState> nightShift() const override;
  bool setNightShift(bool on) override;
  bool setNightShiftStrength(double strength) override;
  std::optional<bool> trueTone() const override;
  bool setTrueTone(bool on) override;
  std::optional<bool> grayscale() const override;
  bool setGrayscale(bool on) override;

 private:
  bool report(bool accepted, std::string_view change) const;

  Logger logger_{"SystemColor"};
  std::optional<BlueLightClient> blueLight_;
  std::optional<AdaptationClient> adaptation_;
  std::function<bool()> grayscaleIsEnabled_;
  std::function<void(bool)> grayscaleSetEnabled_;
};

}  // namespace tarnivox

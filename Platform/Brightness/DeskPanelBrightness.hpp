#pragma once
// The simulated desk's display-services framework as the panel brightness control. The
// framework, or any of its functions, may be missing; the control then answers as a system
// without them does:
// - no framework, or no get or set function: said once in the log at creation; no panel has a
//   level, and setting is unsupported when the set function is the one missing;
// - no can-change function: every panel can change (the reading decides);
// - no register function: changes are unsupported.
// Change callbacks are called on the desk's system thread; once the control is gone, none is.

#include <cstdint>
#include <optional>
#include <vector>

#include "Entities/Common/Logger.hpp"
#include "Platform/Brightness/PanelBrightnessControl.hpp"
#include "System/DisplayServices/DisplayServicesFramework.hpp"

namespace tarnivox {

class DeskPanelBrightness final : public PanelBrightnessControl {
 public:
  explicit DeskPanelBrightness(DeskState& desk);
  ~DeskPanelBrightness() override;
  DeskPanelBrightness(const DeskPanelBrightness&) = delete;
  DeskPanelBrightness& operator=(const DeskPanelBrightness&) = delete;

  std::optional<float> level(DisplayID display) const override;
  QCoro::Task<std::optional<BrightnessError>> set(DisplayID display, float level) override;
  bool canChange(DisplayID display) const override;
  std::optional<BrightnessError> onChange(DisplayID display, ChangeCallback callback) override;

 private:
  std::optional<DisplayServicesFramework> framework_;
  bool get_ = false;
  bool set_ = false;
  bool canChange_ = false;
  bool register_ = false;
  std::vector<std::uint64_t> registrations_;  // this control's entries in the callbacks' registry
};

}  // namespace tarnivox

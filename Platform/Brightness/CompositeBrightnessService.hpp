#pragma once
// The brightness service the brightness model uses for every display: it routes each display to
// the built-in panel service, DDC/CI or gamma dimming, and remembers (by hardware key, in memory)
// which displays are dimmed in software so that their levels are written again after every
// display change. The backend is worked out afresh at every call. Main thread only.

#include <set>
#include <string>
#include <vector>

#include "Entities/Services/Brightness/BrightnessService.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Platform/Brightness/GammaDimmingService.hpp"

namespace tarnivox {

class CompositeBrightnessService : public BrightnessService {
 public:
  CompositeBrightnessService(BrightnessService& hardware, BrightnessService& ddc, GammaDimmingService& software,
                             DisplayRepository& repository, DeskState& desk);

  std::optional<Brightness> brightness(DisplayID display) const override;
  // Throws BrightnessError::unsupported for a display without a backend or still pending;
  // the backend's own failures pass through.
  void setBrightness(Brightness level, DisplayID display) override;
  QCoro::Task<void> apply(Brightness level, DisplayID display) override;
  std::optional<BrightnessBackend> backend(DisplayID display) const override;
  void observeExternalChanges(DisplayID display, ChangeHandler handler) override;

  // After every display change, once DDC/CI has re-read its monitors: the given displays are
  // probed from now on, the remembered software keys are updated and software dimming rewritten.
  void reconfigure(const std::vector<DisplayID>& online);
  // On every display change: rewrites the remembered levels of the displays remembered as
  // software-dimmed, in the given order.
  void reapplySoftwareDimming(const std::vector<DisplayID>& online);

 private:
  BrightnessService* serviceFor(DisplayID display) const;

  BrightnessService& hardware_;
  BrightnessService& ddc_;
  GammaDimmingService& software_;
  DisplayRepository& repository_;
  DeskState& desk_;
  std::set<DisplayID> probed_;
  std::set<std::string> softwareKeys_;
};

}  // namespace tarnivox

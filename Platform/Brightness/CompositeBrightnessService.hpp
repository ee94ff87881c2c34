#pragma once
// The brightness service the brightness model uses for every display: it routes each display to
// the built-in panel service, DDC/CI or gamma dimming, and remembers (by hardware key, in memory)
// which displays are dimmed in software so that their levels are written again after every
// display change. The backend is worked out afresh at every call. Main thread only.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Entities/Services/Brightness/BrightnessService.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Platform/Brightness/GammaDimmingService.hpp"

namespace tarnivox {

class CompositeBrightnessService : public BrightnessService {
 public:
  // `withoutBrightness` tells the displays that have none whatever the backends say; unset: none.
  CompositeBrightnessService(BrightnessService& hardware, BrightnessService& ddc, GammaDimmingService& software,
                             DisplayRepository& repository, std::function<bool(DisplayID)> withoutBrightness);
  // Over the simulated desk, whose tablets and virtual screens have none (deskWithoutBrightness).
  CompositeBrightnessService(BrightnessService& hardware, BrightnessService& ddc, GammaDimmingService& software,
                             DisplayRepository& repository, DeskState& desk);

  // The simulated desk's displays without brightness: a tablet used as a display, and every
  // virtual display of ours but a user's virtual screen outside a mirror set (HiDPI backings,
  // studio tiles).
  static std::function<bool(DisplayID)> deskWithoutBrightness(DeskState& desk);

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
  std::function<bool(DisplayID)> withoutBrightness_;
  std::set<DisplayID> probed_;
  std::set<std::string> softwareKeys_;
};

}  // namespace tarnivox

#pragma once
// On Linux: extra brightness is the gamma lift of a software-dimmed display; no screen has extended range.
// The extra-brightness service the model holds: for each display, boost is shown either by the
// extended-range overlay or, on a software-dimmed display without extended range that takes
// gamma tables, by a lift folded into its gamma table. Headrooms, conditions and change events
// come from the overlay service; only the headrooms of displays to be lifted are rewritten.
// Main thread only.

#include <functional>
#include <set>

#include "Entities/Services/XDR/XDRBoostService.hpp"
#include "Platform/Brightness/GammaDimmingService.hpp"

namespace tarnivox {

class BoostService : public XDRBoostService {
 public:
  // `isSoftware`: whether the display's brightness is driven in software, so that a lift may
  // serve it (a world whose tables cannot pass the system's white also asks that it be dimmed).
  BoostService(XDRBoostService& overlay, GammaDimmingService& gamma, std::function<bool(DisplayID)> isSoftware);

  // Displays without extended range that are software-dimmed and take gamma tables are reported
  // as lift displays (1, 1.5, not built in, lift) and remembered as such until the next call.
  std::map<DisplayID, EDRHeadroom> headrooms() const override;
  XDRConditions conditions() const override { return overlay_.conditions(); }
  EventStream<std::monostate> changes() override { return overlay_.changes(); }
  // The means not used is cleared first, the one chosen set second.
  void setBoost(double factor, DisplayID display) override;
  // Takes effect at the next setBoost.
  void setPrefersLift(bool prefersLift) override { prefersLift_ = prefersLift; }

 private:
  XDRBoostService& overlay_;
  GammaDimmingService& gamma_;
  std::function<bool(DisplayID)> isSoftware_;
  mutable std::set<DisplayID> lifted_;
  bool prefersLift_ = false;
};

}  // namespace tarnivox

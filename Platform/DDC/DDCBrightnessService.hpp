#pragma once
// Brightness of external monitors over DDC/CI. Levels are answered from a cache of the last
// reading or setting; a new level goes into the cache at once and to the monitor in the
// background, and refresh() reads every controllable monitor again. Main thread only.

#include <cstdint>
#include <map>

#include "Entities/Common/Logger.hpp"
#include "Entities/DDC/VCPValue.hpp"
#include "Entities/Services/Brightness/BrightnessService.hpp"
#include "Entities/Services/Display/DDCService.hpp"

namespace tarnivox {

class DDCBrightnessService : public BrightnessService {
 public:
  explicit DDCBrightnessService(DDCService& ddc) : ddc_(ddc) {}

  std::optional<Brightness> brightness(DisplayID display) const override;
  // Throws DDCError::unsupported for a display without a usable reading.
  void setBrightness(Brightness level, DisplayID display) override;
  // A monitor's own changes are learned only by refresh().
  void observeExternalChanges(DisplayID, ChangeHandler) override {}

  QCoro::Task<void> refresh();

 private:
  QCoro::Task<void> send(std::uint16_t raw, DisplayID display);

  DDCService& ddc_;
  Logger logger_{"DDC"};
  std::map<DisplayID, VCPValue> cache_;
  std::map<DisplayID, std::int64_t> setAt_;
  std::int64_t generation_ = 0;
};

}  // namespace tarnivox

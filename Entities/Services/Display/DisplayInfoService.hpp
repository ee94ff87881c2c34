#pragma once
#include <optional>

#include "Entities/Display/DisplayHardwareInfo.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Display/DisplayLink.hpp"

namespace tarnivox {

// Hardware facts and link of a display, for the information page.
class DisplayInfoService {
 public:
  virtual ~DisplayInfoService() = default;

  virtual std::optional<DisplayHardwareInfo> info(DisplayID display) const = 0;
  // As far as it can be found.
  virtual std::optional<DisplayLink> link(DisplayID display) const = 0;
};

}  // namespace tarnivox

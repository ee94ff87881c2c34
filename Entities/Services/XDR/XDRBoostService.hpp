#pragma once
#include <map>
#include <variant>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/Services/Common/EventStream.hpp"
#include "Entities/XDR/EDRHeadroom.hpp"
#include "Entities/XDR/XDRConditions.hpp"

namespace tarnivox {

// Extra brightness as the platform offers it.
class XDRBoostService {
 public:
  virtual ~XDRBoostService() = default;

  // The headrooms of the displays that are online now.
  virtual std::map<DisplayID, EDRHeadroom> headrooms() const = 0;
  virtual XDRConditions conditions() const = 0;
  // One empty event whenever headrooms or conditions may have changed and should be read
  // again. Dropping the stream ends the registration.
  virtual EventStream<std::monostate> changes() = 0;
  // Shows boost by `factor` on the display; a factor of 1 or less removes it.
  virtual void setBoost(double factor, DisplayID display) = 0;
  // When true, boost by gamma lift wherever a lift is possible, even on extended-range
  // displays. Ignored unless the implementation can lift.
  virtual void setPrefersLift(bool /*prefersLift*/) {}
};

}  // namespace tarnivox

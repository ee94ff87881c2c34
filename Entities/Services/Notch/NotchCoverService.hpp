#pragma once
#include <set>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

// Black covers over the notch strip.
class NotchCoverService {
 public:
  virtual ~NotchCoverService() = default;
  // The complete wanted set: others lose their covers; listed displays with a notch get one.
  virtual void cover(const std::set<DisplayID>& displays) = 0;
};

}  // namespace tarnivox

#pragma once
#include "Entities/Studio/DockEdge.hpp"

namespace tarnivox {

// The system Dock as the studio needs it.
class DockService {
 public:
  virtual ~DockService() = default;

  // From the Dock's own orientation setting; bottom when it is absent or neither left nor right.
  virtual DockEdge edge() const = 0;
  // Makes the Dock appear on the current main display: whenever its centre is not there, or
  // with `orphanedOnly` only when no display contains that point any more. Does nothing when
  // the Dock is not running or its frame cannot be found.
  virtual void moveToMainDisplay(bool orphanedOnly) = 0;
};

}  // namespace tarnivox

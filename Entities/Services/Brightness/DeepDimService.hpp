#pragma once
#include "Entities/Brightness/Brightness.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

// Dimming below the panel's minimum through the gamma table.
class DeepDimService {
 public:
  virtual ~DeepDimService() = default;

  // `depth` 0 ends deep dim, 1 is the deepest.
  virtual void setDeepDim(Brightness depth, DisplayID display) = 0;
};

}  // namespace tarnivox

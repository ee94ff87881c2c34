/*
 * A fixed table of looks; each row lists kelvin, gamma, contrast and inversion in the field order
 * of ColorAdjustment.
 */
#include "Entities/ColorAdjust/ColorLook.hpp"

namespace tarnivox {

ColorAdjustment ColorLook::adjustment() const {
  switch (case_) {
    case normal: return {6500, 1, 1, false};
    case evening: return {4500, 1, 1, false};
    case night: return {2700, 1, 0.9, false};
    case reading: return {5400, 1, 0.85, false};
    case cool: return {8000, 1, 1, false};
    case punchy: return {6500, 1, 1.3, false};
    case soft: return {6500, 0.9, 0.75, false};
    case inverted: return {6500, 1, 1, true};
  }
  // A value outside the enumeration gives the neutral adjustment.
  return {};
}

}  // namespace tarnivox

#pragma once
// A screen's extended-dynamic-range headroom: the largest colour component value it shows now
// and the largest it could show (1 = no extended range). Desk file member "edr" of a display
// (docs/DESK.md).

#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct ExtendedRange {
  double current = 1;
  double potential = 1;

  // {"current", "potential"}: finite numbers of at least 1 (each defaults to 1); throws
  // DecodingError otherwise.
  static ExtendedRange fromJson(const Json& value);

  friend bool operator==(const ExtendedRange&, const ExtendedRange&) = default;
};

}  // namespace tarnivox

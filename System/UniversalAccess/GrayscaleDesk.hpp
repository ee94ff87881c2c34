#pragma once
// The desk's grayscale accessibility filter. Desk file member "grayscale" (docs/DESK.md); the
// accessibility framework and its two grayscale functions can be missing.

#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct GrayscaleDesk {
  bool enabled = false;
  bool refuses = false;  // the setter leaves the filter as it is

  // The "grayscale" object; throws DecodingError for a member of the wrong type.
  static GrayscaleDesk fromJson(const Json& value);

  friend bool operator==(const GrayscaleDesk&, const GrayscaleDesk&) = default;
};

}  // namespace tarnivox

#pragma once
#include <compare>
#include <cstdint>
#include <string>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

// One application's windows on one display: the same application on two displays is two
// sources. Ordered so that shown applications can be kept in sets and maps.
struct CaptureApp {
  std::int32_t processID = 0;
  std::string name;
  DisplayID display = 0;

  friend auto operator<=>(const CaptureApp&, const CaptureApp&) = default;
};

}  // namespace tarnivox

#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "Entities/Common/Hash.hpp"

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

// One application's windows on one display: the same application on two displays is two
// sources. Ordered so that shown applications can be kept in sets and maps.
struct CaptureApp {
  std::int32_t processID = 0;
  std::string name;
  DisplayID display = 0;

  // Its own identity: the same application on another display is another source.
  const CaptureApp& id() const { return *this; }

  friend auto operator<=>(const CaptureApp&, const CaptureApp&) = default;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::CaptureApp> {
  std::size_t operator()(const tarnivox::CaptureApp& app) const noexcept {
    std::size_t seed = 0;
    tarnivox::hashCombineAll(seed, app.processID, app.name, app.display);
    return seed;
  }
};

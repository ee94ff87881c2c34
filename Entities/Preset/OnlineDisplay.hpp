#pragma once
// A connected display as the automation engine sees it: who it is and its current mode.

#include <cstddef>
#include <functional>
#include <optional>

#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Restore/DisplayIdentity.hpp"

namespace tarnivox {

struct OnlineDisplay {
  DisplayIdentity identity;
  std::optional<DisplayMode> mode;  // absent when the system reports none

  OnlineDisplay() = default;
  explicit OnlineDisplay(DisplayIdentity identity, std::optional<DisplayMode> mode = std::nullopt)
      : identity(std::move(identity)), mode(mode) {}

  friend bool operator==(const OnlineDisplay&, const OnlineDisplay&) = default;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::OnlineDisplay> {
  std::size_t operator()(const tarnivox::OnlineDisplay& display) const noexcept;
};

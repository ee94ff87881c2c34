/*
 * Builds a display from its parts and hashes it. The hash takes in the same fields that the
 * defaulted equality compares, so a field added to the class belongs in both.
 */
#include "Entities/Display/Display.hpp"

#include <utility>

#include "Entities/Common/Hash.hpp"

namespace tarnivox {

// Members are initialised in declaration order, so name_ is already filled when systemName_ falls
// back to it. The parameter `name` has been moved from by then and must not be read there.
Display::Display(DisplayID id, std::string name, bool isBuiltIn, std::optional<DisplayMode> currentMode,
                 bool isNameFallback, std::optional<std::string> systemName, bool isSidecar, bool isAsleep)
    : id_(id),
      name_(std::move(name)),
      isBuiltIn_(isBuiltIn),
      currentMode_(std::move(currentMode)),
      isNameFallback_(isNameFallback),
      systemName_(systemName ? std::move(*systemName) : name_),
      isSidecar_(isSidecar),
      isAsleep_(isAsleep) {}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::Display>::operator()(const tarnivox::Display& display) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, display.id(), display.name(), display.isBuiltIn());
  // An absent mode hashes apart from any present one.
  tarnivox::hashCombineAll(seed, display.currentMode().has_value());
  if (display.currentMode()) tarnivox::hashCombineAll(seed, *display.currentMode());
  tarnivox::hashCombineAll(seed, display.isNameFallback(), display.systemName(), display.isSidecar(),
                           display.isAsleep());
  return seed;
}

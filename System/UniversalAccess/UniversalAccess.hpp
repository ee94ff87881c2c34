#pragma once
// The accessibility framework of the simulated desk with its two grayscale functions; the
// framework ("UniversalAccess") and each function ("UAGrayscaleIsEnabled",
// "UAGrayscaleSetEnabled") can be missing from the desk.

#include <optional>
#include <string>
#include <string_view>

#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class UniversalAccess {
 public:
  static constexpr std::string_view frameworkName = "UniversalAccess";

  // The framework, or nothing when this desk lacks it.
  static std::optional<UniversalAccess> open(DeskState& desk);
  // Whether a function of the framework can be found by this name.
  bool resolves(std::string_view function) const;

  bool grayscaleIsEnabled() const;
  // Switches the filter, unless the desk refuses it.
  void grayscaleSetEnabled(bool enabled);

 private:
  explicit UniversalAccess(DeskState& desk) : desk_(&desk) {}
  DeskState* desk_;
};

}  // namespace tarnivox

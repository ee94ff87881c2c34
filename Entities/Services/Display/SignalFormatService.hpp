#pragma once
#include <optional>
#include <vector>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/Display/DisplayServiceErrors.hpp"
#include "Entities/SignalFormat/DisplayColorMode.hpp"
#include "Entities/SignalFormat/Underscan.hpp"

namespace tarnivox {

// Signal colour format and underscan.
class SignalFormatService {
 public:
  virtual ~SignalFormatService() = default;

  // Unordered; callers sort them.
  virtual std::vector<DisplayColorMode> colorModes(DisplayID display) const = 0;
  virtual std::optional<DisplayColorMode> currentColorMode(DisplayID display) const = 0;
  // One transaction, completed permanently. Throws SignalFormatError.
  virtual void setColorMode(const DisplayColorMode& mode, DisplayID display) = 0;
  virtual std::optional<Underscan> underscan(DisplayID display) const = 0;
  // Throws SignalFormatError: unsupported (facility missing or no underscan), failed(code).
  virtual void setUnderscan(double value, DisplayID display) = 0;
};

}  // namespace tarnivox

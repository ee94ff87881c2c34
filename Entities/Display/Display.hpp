/*
 * Holds the facts about one display as a value that cannot be edited field by field: the
 * constructor sets them and the accessors only read. A changed display is therefore a new object,
 * and comparing or hashing two of them shows whether anything differs.
 */
#pragma once
// One online display as the whole application talks about it.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/Display/DisplayMode.hpp"

namespace tarnivox {

class Display {
 public:
  Display() = default;
  // Without a system name, the shown name stands for it.
  Display(DisplayID id, std::string name, bool isBuiltIn, std::optional<DisplayMode> currentMode, bool isNameFallback,
          std::optional<std::string> systemName, bool isSidecar, bool isAsleep);

  DisplayID id() const { return id_; }
  const std::string& name() const { return name_; }
  bool isBuiltIn() const { return isBuiltIn_; }
  const std::optional<DisplayMode>& currentMode() const { return currentMode_; }
  bool isNameFallback() const { return isNameFallback_; }
  const std::string& systemName() const { return systemName_; }
  bool isSidecar() const { return isSidecar_; }
  bool isAsleep() const { return isAsleep_; }

  // Compares state as well as identity: the same display awake and asleep, or in another mode, is
  // not equal. Compare id() to ask whether it is the same display.
  friend bool operator==(const Display&, const Display&) = default;

 private:
  DisplayID id_ = 0;
  std::string name_;
  bool isBuiltIn_ = false;
  std::optional<DisplayMode> currentMode_;
  bool isNameFallback_ = false;
  // Must stay declared after name_, which the constructor reads to fill it.
  std::string systemName_;
  bool isSidecar_ = false;
  bool isAsleep_ = false;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::Display> {
  std::size_t operator()(const tarnivox::Display& display) const noexcept;
};

#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

// One press of a brightness key and the displays it acts on, most important first.
struct BrightnessKeyPress {
  bool isUp = true;
  bool isFine = false;  // Shift and Option were held
  std::vector<DisplayID> candidates;

  // The display under the pointer, the main display, the built-in display, each followed by
  // the displays that mirror it (ascending ids); no id twice.
  static std::vector<DisplayID> candidatesFor(std::optional<DisplayID> underCursor, DisplayID main,
                                              std::optional<DisplayID> builtIn,
                                              const std::map<DisplayID, DisplayID>& mirrorOf);

  friend bool operator==(const BrightnessKeyPress&, const BrightnessKeyPress&) = default;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::BrightnessKeyPress> {
  std::size_t operator()(const tarnivox::BrightnessKeyPress& press) const noexcept;
};

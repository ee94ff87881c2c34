#pragma once
// A named set of per-display settings, keyed by hardware key, that the user applies by hand,
// from a rule, a hotkey, a link, the command line, an intent or a widget.

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "Entities/Common/Json.hpp"
#include "Entities/Common/Uuid.hpp"
#include "Entities/Preset/DisplaySettings.hpp"

namespace tarnivox {

// A number of displays with the noun in its Russian plural form: "1 экран", "2 экрана",
// "5 экранов", "21 экран", "12 экранов".
std::string displayCount(std::size_t count);

struct Preset {
  Uuid id;  // never changes, also not on rename: everything refers to a preset by it
  std::string name;
  std::map<std::string, DisplaySettings> displays;  // by hardware key

  // The id, the name by canonical equivalence, and the whole map.
  friend bool operator==(const Preset& a, const Preset& b);

  // One Russian line of what the preset sets, for lists: the number of displays that set
  // anything, then each kind of setting they set ("2 экрана · разрешение · яркость · HiDPI"), or
  // "Пустой: ничего не меняет".
  std::string summary() const;

  // {"id", "name", "displays"}, all three required when reading.
  Json toJson() const;
  static Preset fromJson(const Json& value);
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::Preset> {
  std::size_t operator()(const tarnivox::Preset& preset) const noexcept;
};

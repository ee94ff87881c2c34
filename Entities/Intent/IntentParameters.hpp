#pragma once
// The parameters of one automation request as they come from outside (a script over the session
// bus): names mapped to values. Each action declares its parameters (name, title, kind, default);
// a request is read against that list strictly: an unknown name, a value of another kind, an
// enumeration value outside its cases or a missing parameter without a default are refused with
// a sentence the caller is shown. Entities arrive as their identifiers.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Common/PropertyValue.hpp"
#include "Entities/Common/Uuid.hpp"

namespace tarnivox {

// A request that cannot be read; `what()` is the Russian sentence for the caller.
class IntentRequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct IntentParameter {
  enum class Kind {
    integer,
    boolean,
    display,             // a display's hardware key
    preset,              // a preset's identifier, in the textual UUID form
    input,               // a monitor input's identifier
    switchState,         // "on", "off", "toggle"
    systemColorSetting,  // "nightShift", "trueTone", "grayscale"
    rotationAngle,       // 0, 90, 180 or 270
  };
  std::string_view name;
  std::string_view title;
  Kind kind;
  // Absent: the parameter must be given, unless it is optional.
  std::optional<PropertyValue> defaultValue = std::nullopt;
  bool optional = false;
};

class IntentParameters {
 public:
  // Throws IntentRequestError.
  static IntentParameters read(std::span<const IntentParameter> declared, const PropertyDictionary& given);

  // The value of a declared parameter, or its default; nothing for an optional one left out.
  std::optional<std::int64_t> integer(std::string_view name) const;
  std::optional<bool> boolean(std::string_view name) const;
  std::optional<std::string> text(std::string_view name) const;
  std::optional<Uuid> uuid(std::string_view name) const;

 private:
  const PropertyValue* find(std::string_view name) const;
  PropertyDictionary values_;
};

}  // namespace tarnivox

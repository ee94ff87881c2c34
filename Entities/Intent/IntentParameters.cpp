/*
 * Checks an action's given parameters against their declarations and keeps the accepted values for
 * typed reading. The first problem throws an IntentRequestError whose Russian message names the
 * parameter, so a caller never receives a partly read set. After that the typed readers only look
 * values up, and they answer nothing for a name that is absent or holds another type.
 */
#include "Entities/Intent/IntentParameters.hpp"

#include "Entities/Intent/IntentEnumerations.hpp"

namespace tarnivox {

namespace {

std::string inQuotes(std::string_view name) { return "«" + std::string(name) + "»"; }

// Being noreturn, it lets callers use a pointer straight after the null test that leads here, as
// the rotation case does.
[[noreturn]] void refuse(std::string text) { throw IntentRequestError(std::move(text)); }

// Checks one given value against its declaration.
void check(const IntentParameter& parameter, const PropertyValue& value) {
  using Kind = IntentParameter::Kind;
  const auto invalid = [&] { refuse("Недопустимое значение параметра " + inQuotes(parameter.name)); };
  switch (parameter.kind) {
    case Kind::integer:
      if (!value.get<std::int64_t>()) refuse("Параметр " + inQuotes(parameter.name) + " должен быть целым числом");
      return;
    case Kind::rotationAngle: {
      const auto* degrees = value.get<std::int64_t>();
      if (!degrees) refuse("Параметр " + inQuotes(parameter.name) + " должен быть целым числом");
      // Being an integer is not enough: 90 passes, 45 is refused as an invalid value.
      if (!RotationAngle::fromRawValue(*degrees)) invalid();
      return;
    }
    case Kind::boolean:
      if (!value.get<bool>()) refuse("Параметр " + inQuotes(parameter.name) + " должен быть логическим значением");
      return;
    case Kind::display:
    case Kind::input:
    case Kind::preset:
    case Kind::switchState:
    case Kind::systemColorSetting:
      // These five kinds all arrive as text, so they share the string test below before their own
      // checks.
      break;
  }
  const auto* text = value.get<std::string>();
  if (!text) refuse("Параметр " + inQuotes(parameter.name) + " должен быть строкой");
  switch (parameter.kind) {
    case Kind::preset:
      if (!Uuid::parse(*text)) invalid();
      return;
    case Kind::switchState:
      if (!SwitchState::fromRawValue(*text)) invalid();
      return;
    case Kind::systemColorSetting:
      if (!SystemColorSetting::fromRawValue(*text)) invalid();
      return;
    // Displays and inputs accept any string, even an empty one; whether such a display exists is
    // not decided here.
    default:
      return;
  }
}

}  // namespace

IntentParameters IntentParameters::read(std::span<const IntentParameter> declared, const PropertyDictionary& given) {
  // Unknown names are refused before the declarations are walked, so a misspelt "widht" is
  // reported as unknown rather than "width" as missing.
  for (const auto& [name, value] : given) {
    bool known = false;
    for (const auto& parameter : declared) known = known || parameter.name == name;
    if (!known) refuse("Неизвестный параметр " + inQuotes(name));
  }
  IntentParameters out;
  for (const auto& parameter : declared) {
    const auto it = given.find(std::string(parameter.name));
    if (it != given.end()) {
      check(parameter, it->second);
      out.values_.emplace(parameter.name, it->second);
    } else if (parameter.defaultValue) {
      // Defaults go in without check, so a declaration must carry a default that its own kind
      // would accept.
      out.values_.emplace(parameter.name, *parameter.defaultValue);
    } else if (!parameter.optional) {
      // An optional parameter that is left out gets no entry and throws nothing; its reader later
      // returns nothing.
      refuse("Не задан параметр " + inQuotes(parameter.name));
    }
  }
  return out;
}

const PropertyValue* IntentParameters::find(std::string_view name) const {
  const auto it = values_.find(std::string(name));
  // The pointer leads into this object's own map, so it must not be kept longer than the object.
  return it == values_.end() ? nullptr : &it->second;
}

std::optional<std::int64_t> IntentParameters::integer(std::string_view name) const {
  const auto* value = find(name);
  // An absent name and a value of another type both end as a null pointer here, so the caller
  // cannot tell them apart.
  const auto* number = value ? value->get<std::int64_t>() : nullptr;
  return number ? std::optional(*number) : std::nullopt;
}

std::optional<bool> IntentParameters::boolean(std::string_view name) const {
  const auto* value = find(name);
  const auto* flag = value ? value->get<bool>() : nullptr;
  return flag ? std::optional(*flag) : std::nullopt;
}

std::optional<std::string> IntentParameters::text(std::string_view name) const {
  const auto* value = find(name);
  const auto* string = value ? value->get<std::string>() : nullptr;
  return string ? std::optional(*string) : std::nullopt;
}

std::optional<Uuid> IntentParameters::uuid(std::string_view name) const {
  const auto string = text(name);
  // Text that does not parse as a UUID gives nothing, just as an absent parameter does.
  return string ? Uuid::parse(*string) : std::nullopt;
}

}  // namespace tarnivox

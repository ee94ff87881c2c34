// An automation request over the session bus: an action's type name and its parameters, any
// names with values of any kind (here from the tagged JSON form of property values). Every
// request is read or refused with IntentRequestError; what is read builds its command, and an
// input identifier without a display is the one refusal left to the command.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Entities/Intent/IntentAction.hpp"
#include "Entities/Intent/WidgetIntent.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first line is the type name, the rest the parameters.
  const auto newline = text.find('\n');
  const auto type = text.substr(0, newline);
  PropertyDictionary parameters;
  try {
    const auto value = fromTaggedJson(json::parse(newline == std::string_view::npos ? "{}" : text.substr(newline + 1), 16));
    if (!value || !value->get<PropertyDictionary>()) return 0;
    parameters = *value->get<PropertyDictionary>();
  } catch (const DecodingError&) {
    return 0;
  }
  try {
    const auto action = IntentAction::decode(type, parameters);
    if (action.type() != type) std::abort();
    try {
      (void)action.command();
    } catch (const IntentAction::MissingDisplay&) {
      if (!std::holds_alternative<IntentAction::SwitchInput>(action.value())) std::abort();
    }
  } catch (const IntentRequestError&) {
  }
  try {
    (void)WidgetIntent::decode(type, parameters).plan();
  } catch (const IntentRequestError&) {
  }
  return 0;
}

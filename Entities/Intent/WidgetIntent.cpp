/*
 * Turns a widget's request, a type name with a dictionary of parameters, into one of five actions
 * and then into a plan. `decode()` finds the type in the catalogue, lets `IntentParameters::read`
 * check the request against that entry's parameters, and builds the matching case. `plan()` then
 * maps the case to an application command, a brightness step for one display, or nothing. The two
 * stages share only the stored case, so planning does not consult the catalogue again.
 */
#include "Entities/Intent/WidgetIntent.hpp"

#include <algorithm>

namespace tarnivox {

namespace {
using Kind = IntentParameter::Kind;
}  // namespace

const std::vector<WidgetIntent::Descriptor>& WidgetIntent::catalogue() {
  // The position here selects the case in `decode()`'s switch, so an entry inserted or moved must
  // be matched there.
  static const std::vector<Descriptor> intents{
      {"ApplyPresetWidgetIntent", "Применить пресет", {{"preset", "Пресет", Kind::preset, std::nullopt, true}}},
      {"StepBrightnessWidgetIntent",
       "Яркость",
       {{"up", "Ярче", Kind::boolean}, {"display", "Экран", Kind::display, std::nullopt, true}}},
      {"SetBlackoutWidgetIntent",
       "Погасить экран",
       {{"display", "Экран", Kind::display, std::nullopt, true}, {"value", "Включить", Kind::boolean}}},
      {"SetExtraBrightnessWidgetIntent", "Экстра-яркость", {{"value", "Включить", Kind::boolean}}},
      {"OpenPultWidgetIntent", "Открыть Пульт", {}},
  };
  return intents;
}

WidgetIntent WidgetIntent::decode(std::string_view type, const PropertyDictionary& parameters) {
  const auto& all = catalogue();
  const auto it = std::find_if(all.begin(), all.end(), [&](const Descriptor& entry) { return entry.type == type; });
  if (it == all.end()) throw IntentRequestError("Неизвестное действие «" + std::string(type) + "»");
  // `up` and `value` are declared with neither a default nor the optional flag, so a request
  // lacking them is refused here and the dereferences below have a value.
  const auto given = IntentParameters::read(it->parameters, parameters);
  std::optional<WidgetDisplayEntity> display;
  if (const auto key = given.text("display")) display = WidgetDisplayEntity{*key, *key};
  // Index 4, `OpenPultWidgetIntent`, falls to `default`, as would an entry appended without a case
  // of its own.
  switch (it - all.begin()) {
    case 0: {
      std::optional<WidgetPresetEntity> preset;
      if (const auto id = given.uuid("preset")) preset = WidgetPresetEntity{*id, id->string()};
      return Case{ApplyPreset{preset}};
    }
    case 1: return Case{StepBrightness{*given.boolean("up"), display}};
    case 2: return Case{SetBlackout{display, *given.boolean("value")}};
    case 3: return Case{SetExtraBrightness{*given.boolean("value")}};
    default: return Case{OpenPult{}};
  }
}

WidgetIntent::Plan WidgetIntent::plan() const {
  const auto switchOf = [](bool on) { return on ? AppCommand::Switch::on : AppCommand::Switch::off; };
  return std::visit(
      [&](const auto& intent) -> Plan {
        using T = std::decay_t<decltype(intent)>;
        if constexpr (std::is_same_v<T, ApplyPreset>) {
          if (!intent.preset) return Nothing{};
          return AppCommand::applyPreset(AppCommand::PresetReference::byID(intent.preset->id));
        } else if constexpr (std::is_same_v<T, StepBrightness>) {
          // A named display gives a `Step` carrying its hardware key; without one the step becomes
          // a general application command.
          if (intent.display) return Step{intent.display->id, intent.up};
          return AppCommand::stepBrightness(intent.up);
        } else if constexpr (std::is_same_v<T, SetBlackout>) {
          if (!intent.display) return Nothing{};
          return AppCommand::blackout(intent.display->id, switchOf(intent.value));
        } else if constexpr (std::is_same_v<T, SetExtraBrightness>) {
          return AppCommand::setXDRBoost(switchOf(intent.value));
        } else {
          return AppCommand::open(AppCommand::Surface::pult);
        }
      },
      case_);
}

}  // namespace tarnivox

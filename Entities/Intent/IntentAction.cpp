/*
 * Turns a saved action's type name and parameters into a typed value, and that value into a
 * command. decode finds the catalogue entry by type name, has IntentParameters check the given
 * values against it, and uses the entry's position as the index of the variant alternative to
 * build. type() goes the other way, from variant index to entry. The catalogue and the Case
 * variant must therefore list the same actions in the same order; a row out of place would build a
 * different action from the one named.
 */
#include "Entities/Intent/IntentAction.hpp"

#include <algorithm>

namespace tarnivox {

namespace {

using Kind = IntentParameter::Kind;

const IntentParameter displayParameter{"display", "Экран", Kind::display};
// The default has to be a text that SwitchState::fromRawValue accepts, because make dereferences
// that result and defaults do not pass through the parameter check.
const IntentParameter stateParameter{"state", "Действие", Kind::switchState, PropertyValue("toggle")};

}  // namespace

const std::vector<IntentAction::Descriptor>& IntentAction::catalogue() {
  // Built on the first call by copying the two shared parameters above, so it should not be called
  // from another file's static initialiser, which may run before they exist. The parameter names
  // are repeated as literals in make and in braces in the summaries; renaming one means changing
  // all three.
  static const std::vector<Descriptor> actions{
      {"SetBrightnessIntent", "Задать яркость", {displayParameter, {"level", "Яркость", Kind::integer}},
       "Яркость {display}: {level} %"},
      {"SetXDRBoostIntent", "Экстра-яркость", {{"on", "Включить", Kind::boolean}}, "Экстра-яркость: {on}"},
      {"SetSystemColorIntent", "Ночной свет, адаптивный белый, оттенки серого",
       {{"setting", "Настройка", Kind::systemColorSetting}, stateParameter}, "{state} {setting}"},
      {"SwitchInputIntent", "Переключить вход монитора", {{"input", "Вход", Kind::input}}, "Переключить на {input}"},
      {"MonitorPowerOffIntent", "Выключить монитор", {displayParameter}, "Выключить {display}"},
      {"SetDisplayConnectionIntent", "Отключить или подключить экран",
       {displayParameter, {"connected", "Подключён", Kind::boolean, PropertyValue(false)}},
       "{display} подключён: {connected}"},
      {"SetHDRIntent", "HDR экрана", {displayParameter, stateParameter}, "{state} HDR на {display}"},
      {"SetResolutionIntent", "Задать разрешение",
       {displayParameter, {"width", "Ширина", Kind::integer}, {"height", "Высота", Kind::integer},
        {"hiDPI", "HiDPI", Kind::boolean, PropertyValue(true)}},
       "Разрешение {display}: {width} × {height}"},
      {"SetScaleIntent", "Плавный масштаб", {displayParameter, {"width", "Ширина", Kind::integer}},
       "Масштаб {display}: ширина {width}"},
      {"RotateDisplayIntent", "Повернуть экран", {displayParameter, {"angle", "Поворот", Kind::rotationAngle}},
       "Повернуть {display}: {angle}"},
      {"SetBlackoutIntent", "Погасить экран", {displayParameter, stateParameter}, "{state} чёрный экран на {display}"},
      {"ApplyPresetIntent", "Применить пресет", {{"preset", "Пресет", Kind::preset}}, "Применить {preset}"},
      {"OpenControlPanelIntent", "Открыть Пульт", {}, "", true},
  };
  return actions;
}

// The pointer leads into the static catalogue and stays valid. decode relies on this when it
// computes the entry's position from it.
const IntentAction::Descriptor* IntentAction::descriptor(std::string_view type) {
  const auto& all = catalogue();
  const auto it = std::find_if(all.begin(), all.end(), [&](const Descriptor& entry) { return entry.type == type; });
  return it == all.end() ? nullptr : &*it;
}

namespace {

// Builds the case at `index` of the variant from the read parameters.
template <std::size_t I = 0>
IntentAction::Case make(std::size_t index, const IntentParameters& given) {
  // The recursion turns a run-time index into a compile-time type: index 3 passes I = 0, 1 and 2
  // and stops at I = 3, where T is SwitchInput. The constexpr bound ends the instantiation after
  // the last alternative.
  if constexpr (I < std::variant_size_v<IntentAction::Case>) {
    if (index != I) return make<I + 1>(index, given);
    using T = std::variant_alternative_t<I, IntentAction::Case>;
    // Read only after the declaration check, so every required value is there.
    const auto display = [&] { return DisplayEntity{*given.text("display"), *given.text("display")}; };
    // A given text has already passed this same conversion in the parameter check, and the default
    // is "toggle", so the optional holds a value.
    const auto state = [&] { return *SwitchState::fromRawValue(*given.text("state")); };
    if constexpr (std::is_same_v<T, IntentAction::SetBrightness>) {
      return T{display(), *given.integer("level")};
    } else if constexpr (std::is_same_v<T, IntentAction::SetXDRBoost>) {
      return T{*given.boolean("on")};
    } else if constexpr (std::is_same_v<T, IntentAction::SetSystemColor>) {
      return T{*SystemColorSetting::fromRawValue(*given.text("setting")), state()};
    } else if constexpr (std::is_same_v<T, IntentAction::SwitchInput>) {
      // The check accepts any string as an input, so a missing "|" is noticed only in command().
      const auto id = *given.text("input");
      return T{InputEntity{id, id, id}};
    } else if constexpr (std::is_same_v<T, IntentAction::MonitorPowerOff>) {
      return T{display()};
    } else if constexpr (std::is_same_v<T, IntentAction::SetDisplayConnection>) {
      return T{display(), *given.boolean("connected")};
    } else if constexpr (std::is_same_v<T, IntentAction::SetHDR> || std::is_same_v<T, IntentAction::SetBlackout>) {
      return T{display(), state()};
    } else if constexpr (std::is_same_v<T, IntentAction::SetResolution>) {
      // The values fill the fields by position. Width and height have the same type, so swapping
      // them would still compile.
      return T{display(), *given.integer("width"), *given.integer("height"), *given.boolean("hiDPI")};
    } else if constexpr (std::is_same_v<T, IntentAction::SetScale>) {
      return T{display(), *given.integer("width")};
    } else if constexpr (std::is_same_v<T, IntentAction::RotateDisplay>) {
      return T{display(), *RotationAngle::fromRawValue(*given.integer("angle"))};
    } else if constexpr (std::is_same_v<T, IntentAction::ApplyPreset>) {
      const auto id = *given.uuid("preset");
      return T{PresetEntity{id, id.string()}};
    } else {
      // Meant for OpenControlPanel, which has no parameters. A new alternative without its own
      // branch would also land here and be built from its field defaults, ignoring what was given.
      return T{};
    }
  } else {
    // Reached when the index is not below the number of alternatives, as when the catalogue has
    // more entries than the variant.
    throw IntentRequestError("Неизвестное действие");
  }
}

}  // namespace

IntentAction IntentAction::decode(std::string_view type, const PropertyDictionary& parameters) {
  const auto* entry = descriptor(type);
  // Thrown before the parameters are looked at, so a wrong type name is reported ahead of any
  // wrong parameter.
  if (!entry) throw IntentRequestError("Неизвестное действие «" + std::string(type) + "»");
  const auto given = IntentParameters::read(entry->parameters, parameters);
  return IntentAction(make(static_cast<std::size_t>(entry - catalogue().data()), given));
}

AppCommand IntentAction::command() const {
  return std::visit(
      [](const auto& action) -> AppCommand {
        using T = std::decay_t<decltype(action)>;
        if constexpr (std::is_same_v<T, SetBrightness>) {
          // The parameter check asks only for an integer, so the range is enforced here: 150
          // becomes 100 and -5 becomes 0. The explicit type is needed because the literals are int
          // and the level is 64-bit.
          return AppCommand::setBrightness(action.display.id, std::clamp<std::int64_t>(action.level, 0, 100));
        } else if constexpr (std::is_same_v<T, SetXDRBoost>) {
          return AppCommand::setXDRBoost(action.on ? AppCommand::Switch::on : AppCommand::Switch::off);
        } else if constexpr (std::is_same_v<T, SetSystemColor>) {
          const auto state = action.state.commandSwitch();
          switch (action.setting.value()) {
            case SystemColorSetting::Case::nightShift: return AppCommand::nightShift(state);
            case SystemColorSetting::Case::trueTone: return AppCommand::trueTone(state);
            // Leaves the switch for the return below, which gives the function a result on every
            // path. A setting added without its own case would be run as grayscale.
            case SystemColorSetting::Case::grayscale: break;
          }
          return AppCommand::grayscale(state);
        } else if constexpr (std::is_same_v<T, SwitchInput>) {
          // "1552-41006-12345|15" gives the display "1552-41006-12345" and the input "15", passed
          // on as text.
          const auto parts = InputEntity::split(action.input.id);
          // For an action fresh from decode, the display name is still the whole identifier, so
          // that is what the exception carries.
          if (!parts) throw MissingDisplay(action.input.displayName);
          return AppCommand::switchInput(parts->display, parts->input);
        } else if constexpr (std::is_same_v<T, MonitorPowerOff>) {
          return AppCommand::monitorPowerOff(action.display.id);
        } else if constexpr (std::is_same_v<T, SetDisplayConnection>) {
          // The catalogue's default for "connected" is false, so an action saved without that
          // parameter disconnects the display.
          return action.connected ? AppCommand::reconnect(action.display.id) : AppCommand::disconnect(action.display.id);
        } else if constexpr (std::is_same_v<T, SetHDR>) {
          return AppCommand::setHDR(action.display.id, action.state.commandSwitch());
        } else if constexpr (std::is_same_v<T, SetResolution>) {
          return AppCommand::setResolution(action.display.id, action.width, action.height, action.hiDPI);
        } else if constexpr (std::is_same_v<T, SetScale>) {
          return AppCommand::setScale(action.display.id, action.width);
        } else if constexpr (std::is_same_v<T, RotateDisplay>) {
          // Passes degrees, not the case's position: half gives 90 × 2 = 180.
          return AppCommand::rotate(action.display.id, action.angle.rawValue());
        } else if constexpr (std::is_same_v<T, SetBlackout>) {
          return AppCommand::blackout(action.display.id, action.state.commandSwitch());
        } else if constexpr (std::is_same_v<T, ApplyPreset>) {
          return AppCommand::applyPreset(AppCommand::PresetReference::byID(action.preset.id));
        } else {
          // The last branch catches what no test above names, so a new alternative needs its own
          // branch here as well as in make.
          return AppCommand::open(AppCommand::Surface::pult);
        }
      },
      case_);
}

}  // namespace tarnivox

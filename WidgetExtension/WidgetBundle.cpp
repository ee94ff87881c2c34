/*
 * Lists the widgets and controls of the bundle and maps a control kind to what it shows and to the
 * intent it triggers. The functions are static and keep no state: state derives a control's look
 * from the configuration and snapshot, shownAs applies a toggle's on or off look, and action
 * builds the intent for a press. The table's order is tied to ControlKind, so the two must change
 * together.
 */
#include "WidgetExtension/WidgetBundle.hpp"

#include <algorithm>

namespace tarnivox {

// Built once on first use, so the references handed out by entry stay valid for the program's run.
const std::vector<BundleEntry>& WidgetBundle::entries() {
  using Family = BundleEntry::Family;
  static const std::vector<BundleEntry> all{
      {"BrightnessWidget", ".widget.brightness", "Яркость", "Яркость экранов: шаг кнопками.", Family::small},
      {"PresetsWidget", ".widget.presets", "Пресеты", "Пресеты экранов одним нажатием.", Family::medium},
      {"PresetControl", ".control.preset", "Пресет", "", Family::control},
      {"BlackoutControl", ".control.blackout", "Погасить экран", "", Family::control},
      {"ExtraBrightnessControl", ".control.extraBrightness", "Экстра-яркость", "", Family::control},
      {"BrighterControl", ".control.brightnessUp", "Ярче", "", Family::control},
      {"DimmerControl", ".control.brightnessDown", "Темнее", "", Family::control},
      {"PultControl", ".control.pult", "Открыть Пульт", "", Family::control},
  };
  return all;
}

// Skips the two widgets at the head of the table: brighter has value 3, so it reads index 5. A new
// widget or a reordered control has to be matched here.
const BundleEntry& WidgetBundle::entry(ControlKind kind) { return entries()[2 + static_cast<std::size_t>(kind)]; }

std::string WidgetBundle::kind(const BundleEntry& entry) {
  return std::string(applicationID) + std::string(entry.kindSuffix);
}

bool Control::blackoutValue(const ControlConfiguration& configuration, const WidgetSnapshot& snapshot) {
  if (!configuration.display) return false;
  const auto& displays = snapshot.displays;
  const auto found = std::find_if(displays.begin(), displays.end(),
                                  [&](const auto& display) { return display.id == configuration.display->id; });
  return found != displays.end() && found->blackout;
}

// Takes the state by value and returns the changed copy. Kinds that are not toggles keep their
// symbol.
ControlState Control::shownAs(ControlState state, bool on) {
  state.on = on;
  if (state.kind == ControlKind::blackout) state.symbol = on ? "moon.fill" : "display";
  if (state.kind == ControlKind::extraBrightness) state.symbol = on ? "sun.max.fill" : "sun.max";
  return state;
}

ControlState Control::state(ControlKind kind, const ControlConfiguration& configuration,
                            const WidgetSnapshot& snapshot, bool preview) {
  switch (kind) {
    case ControlKind::preset:
      return {kind, configuration.preset ? configuration.preset->name : "Пресет", "rectangle.stack"};
    case ControlKind::blackout: {
      // The symbol is left empty because shownAs fills it in from the on state.
      ControlState state{kind, configuration.display ? configuration.display->name : "Погасить экран", "", true};
      return shownAs(state, !preview && blackoutValue(configuration, snapshot));
    }
    case ControlKind::extraBrightness:
      // A snapshot that doesn't say whether extra brightness is on counts as off.
      return shownAs({kind, "Экстра-яркость", "", true}, !preview && snapshot.extraBrightness.value_or(false));
    case ControlKind::brighter: return {kind, "Ярче", "sun.max"};
    case ControlKind::dimmer: return {kind, "Темнее", "sun.min"};
    case ControlKind::pult: return {kind, "Открыть Пульт", "slider.horizontal.3"};
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return {kind, "", ""};
}

// Only the two toggles use `newValue`. An unset preset or display is passed on as absent rather
// than refused here.
WidgetIntent Control::action(ControlKind kind, const ControlConfiguration& configuration, bool newValue) {
  switch (kind) {
    case ControlKind::preset: return WidgetIntent(WidgetIntent::ApplyPreset{configuration.preset});
    case ControlKind::blackout: return WidgetIntent(WidgetIntent::SetBlackout{configuration.display, newValue});
    case ControlKind::extraBrightness: return WidgetIntent(WidgetIntent::SetExtraBrightness{newValue});
    // The application decides which displays a step without a display reaches.
    case ControlKind::brighter: return WidgetIntent(WidgetIntent::StepBrightness{true, std::nullopt});
    case ControlKind::dimmer: return WidgetIntent(WidgetIntent::StepBrightness{false, std::nullopt});
    case ControlKind::pult: return WidgetIntent(WidgetIntent::OpenPult{});
  }
  return WidgetIntent(WidgetIntent::OpenPult{});
}

}  // namespace tarnivox

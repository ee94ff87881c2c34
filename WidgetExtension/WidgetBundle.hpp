#pragma once
// The widgets program's bundle: the two widgets and the six controls, in the order they are
// shown, each with its kind; and what a control shows and does for its configuration and the
// snapshot. Controls keep nothing: their state is read from the snapshot at every reload, and a
// switched toggle hands its new state to its action as `value`.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Intent/WidgetIntent.hpp"
#include "Entities/Widget/WidgetSnapshot.hpp"

namespace tarnivox {

enum class ControlKind { preset, blackout, extraBrightness, brighter, dimmer, pult };

struct BundleEntry {
  enum class Family { small, medium, control };
  std::string_view type;
  std::string_view kindSuffix;  // after the application identifier
  std::string_view displayName;
  std::string_view description;  // widgets only
  Family family;
};

struct WidgetBundle {
  static constexpr std::string_view applicationID = "io.tarnivox.Tarnivox";
  // Brightness widget, presets widget, then the controls in ControlKind order.
  static const std::vector<BundleEntry>& entries();
  static const BundleEntry& entry(ControlKind kind);
  static std::string kind(const BundleEntry& entry);
  static constexpr ControlKind controls[] = {ControlKind::preset,          ControlKind::blackout,
                                             ControlKind::extraBrightness, ControlKind::brighter,
                                             ControlKind::dimmer,          ControlKind::pult};
};

// What the two configurable controls were set up with; the others ignore it.
struct ControlConfiguration {
  std::optional<WidgetPresetEntity> preset;
  std::optional<WidgetDisplayEntity> display;
};

struct ControlState {
  ControlKind kind;
  std::string label;
  std::string symbol;
  bool toggle = false;
  bool on = false;  // toggles only
};

struct Control {
  // The current value from `snapshot`; in the gallery (`preview`) both toggles read off.
  static ControlState state(ControlKind kind, const ControlConfiguration& configuration,
                            const WidgetSnapshot& snapshot, bool preview = false);
  // The label and symbol of a toggle shown at `on` (a switched toggle until the next reload).
  static ControlState shownAs(ControlState state, bool on);
  // The action of a press; a toggle's is given its new state.
  static WidgetIntent action(ControlKind kind, const ControlConfiguration& configuration, bool newValue = false);
  // Whether the configured display is blacked out in the snapshot (its first display of that
  // hardware key); off when none is configured or found.
  static bool blackoutValue(const ControlConfiguration& configuration, const WidgetSnapshot& snapshot);
};

}  // namespace tarnivox

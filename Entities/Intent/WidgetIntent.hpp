#pragma once
// The five actions of the widgets and controls: apply a preset, step brightness, black out a
// display, switch extra brightness, open the control panel. Their displays and presets are the
// widget snapshot's, by hardware key and identifier. `plan()` says what performing one does: a
// command for the application's runner, a step of one display's brightness, or nothing.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Entities/Command/AppCommand.hpp"
#include "Entities/Common/Uuid.hpp"
#include "Entities/Intent/IntentParameters.hpp"

namespace tarnivox {

struct WidgetDisplayEntity {
  static constexpr std::string_view typeTitle = "Экран";
  std::string id;  // hardware key
  std::string name;
  friend bool operator==(const WidgetDisplayEntity&, const WidgetDisplayEntity&) = default;
};

struct WidgetPresetEntity {
  static constexpr std::string_view typeTitle = "Пресет";
  Uuid id;
  std::string name;
  friend bool operator==(const WidgetPresetEntity&, const WidgetPresetEntity&) = default;
};

class WidgetIntent {
 public:
  struct ApplyPreset { std::optional<WidgetPresetEntity> preset; };
  struct StepBrightness { bool up = true; std::optional<WidgetDisplayEntity> display; };
  struct SetBlackout { std::optional<WidgetDisplayEntity> display; bool value = false; };
  struct SetExtraBrightness { bool value = false; };
  struct OpenPult {};
  using Case = std::variant<ApplyPreset, StepBrightness, SetBlackout, SetExtraBrightness, OpenPult>;

  struct Descriptor {
    std::string_view type;
    std::string_view title;
    std::vector<IntentParameter> parameters;
  };
  // In the order of the cases.
  static const std::vector<Descriptor>& catalogue();

  // What performing it does.
  struct Step {
    std::string display;  // hardware key
    bool up = true;
    friend bool operator==(const Step&, const Step&) = default;
  };
  struct Nothing {
    friend bool operator==(const Nothing&, const Nothing&) = default;
  };
  using Plan = std::variant<Nothing, AppCommand, Step>;

  WidgetIntent(Case value) : case_(std::move(value)) {}  // NOLINT(google-explicit-constructor)

  // From its type name and parameters; an entity's name is its identifier. Throws
  // IntentRequestError.
  static WidgetIntent decode(std::string_view type, const PropertyDictionary& parameters);

  Plan plan() const;
  const Case& value() const { return case_; }

 private:
  Case case_;
};

}  // namespace tarnivox

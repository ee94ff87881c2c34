#pragma once
// The thirteen automation actions. Each is a small value holding its parameters; its catalogue
// entry gives its type name (what saved scripts keep), title, parameters with titles, kinds and
// defaults, and the sentence that sums a configured action up. An action holds no display logic:
// `command()` turns it into exactly one AppCommand for the command executor.

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Entities/Command/AppCommand.hpp"
#include "Entities/Intent/IntentEntities.hpp"
#include "Entities/Intent/IntentEnumerations.hpp"
#include "Entities/Intent/IntentParameters.hpp"

namespace tarnivox {

class IntentAction {
 public:
  struct SetBrightness { DisplayEntity display; std::int64_t level = 0; };
  struct SetXDRBoost { bool on = false; };
  struct SetSystemColor {
    SystemColorSetting setting = SystemColorSetting::Case::nightShift;
    SwitchState state = SwitchState::Case::toggle;
  };
  struct SwitchInput { InputEntity input; };
  struct MonitorPowerOff { DisplayEntity display; };
  struct SetDisplayConnection { DisplayEntity display; bool connected = false; };
  struct SetHDR { DisplayEntity display; SwitchState state = SwitchState::Case::toggle; };
  struct SetResolution {
    DisplayEntity display;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool hiDPI = true;
  };
  struct SetScale { DisplayEntity display; std::int64_t width = 0; };
  struct RotateDisplay { DisplayEntity display; RotationAngle angle = RotationAngle::Case::none; };
  struct SetBlackout { DisplayEntity display; SwitchState state = SwitchState::Case::toggle; };
  struct ApplyPreset { PresetEntity preset; };
  struct OpenControlPanel {};
  using Case = std::variant<SetBrightness, SetXDRBoost, SetSystemColor, SwitchInput, MonitorPowerOff,
                            SetDisplayConnection, SetHDR, SetResolution, SetScale, RotateDisplay, SetBlackout,
                            ApplyPreset, OpenControlPanel>;

  // One action as the catalogue describes it.
  struct Descriptor {
    std::string_view type;  // what saved scripts keep
    std::string_view title;
    std::vector<IntentParameter> parameters;
    // The summary of a configured action: "{name}" stands for a parameter's value. Empty for the
    // default summary.
    std::string_view summary;
    // Brings the application to the front to run.
    bool foreground = false;
  };
  // In the order of the cases.
  static const std::vector<Descriptor>& catalogue();
  static const Descriptor* descriptor(std::string_view type);

  // An input identifier without a "|": the display it names is not connected.
  struct MissingDisplay : std::exception {
    explicit MissingDisplay(std::string name) : displayName(std::move(name)) {}
    const char* what() const noexcept override { return "an input identifier without a display"; }
    std::string displayName;
  };

  IntentAction(Case value) : case_(std::move(value)) {}  // NOLINT(google-explicit-constructor)

  // An action from its type name and parameters, entities by identifier (their names are the
  // identifiers until the caller resolves them). Throws IntentRequestError.
  static IntentAction decode(std::string_view type, const PropertyDictionary& parameters);

  // The command it runs. Throws MissingDisplay.
  AppCommand command() const;

  const Case& value() const { return case_; }
  Case& value() { return case_; }
  std::string_view type() const { return catalogue()[case_.index()].type; }

 private:
  Case case_;
};

}  // namespace tarnivox

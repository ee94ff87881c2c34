#include "App/AppComposition.hpp"

#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/HUD/HUDModel.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"

namespace tarnivox {

// The display list over the platform's displays, with the names the user gave them, and the HUD.
void AppComposition::buildDisplays() {
  auto& clock = env_.clock;
  auto& defaults = env_.defaults;
  startupStep("displays");
  // The displays.
  displayList_ = std::make_unique<DisplayListModel>(*facilities_.displays, defaults);
  facilities_.nameDisplays([list = displayList_.get()](const std::string& key) -> std::optional<std::string> {
    const auto& names = list->customNames();
    const auto it = names.find(key);
    if (it == names.end()) return std::nullopt;
    return it->second;
  });
  hud_ = std::make_unique<HUDModel>(clock);
}

}  // namespace tarnivox

/*
 * Hands out display objects of the panel framework that have been checked by selector name. A
 * request first goes through the one-time framework lookup, then fetches the object by id, then
 * tests it against the caller's list; a failure at any stage gives nothing.
 */
#include "Platform/Display/MonitorPanel.hpp"

namespace tarnivox {

const std::vector<std::string> MonitorPanel::referenceModeSelectors{"hasPresets", "presets", "activePreset",
                                                                    "setActivePreset:"};
const std::vector<std::string> MonitorPanel::presetSelectors{"presetIndex", "presetName", "isValid"};
const std::vector<std::string> MonitorPanel::rotationSelectors{"canChangeOrientation", "orientation",
                                                               "setOrientation:"};

const std::optional<MonitorPanelFramework>& MonitorPanel::managerClass() {
  // An unsuccessful lookup uses up the once flag too: framework_ then stays empty for the life of
  // this object, later calls return nothing without trying again, and the error is logged once.
  std::call_once(once_, [this] {
    auto framework = MonitorPanelFramework::open(desk_);
    const std::string name(MonitorPanelFramework::managerClassName);
    if (framework && framework->hasClass(name) && framework->managerAnswers("displayWithID:"))
      framework_ = std::move(framework);
    else
      logger_.error("MonitorPanel MPDisplayMgr unavailable");
  });
  return framework_;
}

std::optional<MonitorPanelDisplay> MonitorPanel::display(DisplayID id, const std::vector<std::string>& requiring) {
  const auto& framework = managerClass();
  if (!framework) return std::nullopt;
  auto display = framework->displayWithID(id);
  if (!display) return std::nullopt;
  for (const auto& selector : requiring) {
    if (!display->answers(selector)) {
      logger_.error("MPDisplay lacks {}", selector);
      return std::nullopt;
    }
  }
  return display;
}

}  // namespace tarnivox

/*
 * Lists, reads and switches a monitor's presets, working on display objects that MonitorPanel has
 * already checked for the needed selectors. Listing and switching share one filter, so a preset
 * left out of the list cannot be chosen by its index either.
 */
#include "Platform/Display/MonitorPanelReferenceModes.hpp"

#include <algorithm>

namespace tarnivox {

std::vector<MonitorPanelPreset> MonitorPanelReferenceModes::presets(DisplayID display,
                                                                    std::optional<MonitorPanelDisplay> object) const {
  // A caller that already holds the display object passes it in, which saves a second lookup; with
  // none given, it is fetched here.
  if (!object) object = panel_.display(display, MonitorPanel::referenceModeSelectors);
  if (!object || !object->hasPresets()) return {};
  std::vector<MonitorPanelPreset> usable;
  for (auto& preset : object->presets().value_or(std::vector<MonitorPanelPreset>{})) {
    const bool answersAll = std::all_of(MonitorPanel::presetSelectors.begin(), MonitorPanel::presetSelectors.end(),
                                        [&](const std::string& selector) { return preset.answers(selector); });
    if (answersAll && preset.isValid()) usable.push_back(std::move(preset));
  }
  return usable;
}

std::vector<ReferenceMode> MonitorPanelReferenceModes::modes(DisplayID display) const {
  std::vector<ReferenceMode> out;
  for (const auto& preset : presets(display, std::nullopt)) {
    const auto index = static_cast<std::int64_t>(preset.presetIndex());
    // A preset without a name is listed by its index, so index 3 appears as "#3".
    out.emplace_back(index, preset.presetName().value_or("#" + std::to_string(preset.presetIndex())));
  }
  return out;
}

std::optional<std::int64_t> MonitorPanelReferenceModes::activeMode(DisplayID display) const {
  const auto object = panel_.display(display, MonitorPanel::referenceModeSelectors);
  if (!object || !object->hasPresets()) return std::nullopt;
  const auto active = object->activePreset();
  // The active preset does not pass through the filter in presets(), so the one selector used here
  // is tested separately.
  if (!active || !active->answers("presetIndex")) return std::nullopt;
  return static_cast<std::int64_t>(active->presetIndex());
}

bool MonitorPanelReferenceModes::setMode(std::int64_t index, DisplayID display) {
  auto object = panel_.display(display, MonitorPanel::referenceModeSelectors);
  if (!object) return false;
  const auto usable = presets(display, object);
  const auto preset = std::find_if(usable.begin(), usable.end(), [&](const MonitorPanelPreset& p) {
    // The sign is tested before the cast, since -1 would become 18446744073709551615 as an
    // unsigned index and be compared as a real one.
    return index >= 0 && p.presetIndex() == static_cast<std::uint64_t>(index);
  });
  if (preset == usable.end()) return false;
  if (object->setActivePreset(*preset)) {
    logger_.notice("Display {}: reference mode {}", display, preset->presetName().value_or(""));
    return true;
  }
  logger_.error("Display {} refused reference mode {}", display, index);
  return false;
}

}  // namespace tarnivox

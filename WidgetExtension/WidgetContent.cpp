#include "WidgetExtension/WidgetContent.hpp"

#include "Shared/Common/NumberText.hpp"

namespace tarnivox {

BrightnessContent BrightnessContent::of(const WidgetSnapshot& snapshot) {
  BrightnessContent content;
  // Every display with a level, so that no display the application lists is missing here.
  for (const auto& display : snapshot.displays) {
    if (!display.brightness) continue;
    content.rows.push_back({{display.id, display.name}, *display.brightness, percentText(*display.brightness)});
  }
  return content;
}

PresetsContent PresetsContent::of(const WidgetSnapshot& snapshot) {
  PresetsContent content;
  for (const auto& preset : snapshot.presets) {
    if (content.tiles.size() == maxTiles) break;
    content.tiles.push_back({{preset.id, preset.name}, snapshot.activePresetID == preset.id});
  }
  return content;
}

}  // namespace tarnivox

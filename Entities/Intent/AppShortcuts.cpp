/*
 * Builds the four ready-made shortcuts afresh on each call, so the preset phrases follow the names
 * passed in.
 */
#include "Entities/Intent/AppShortcuts.hpp"

namespace tarnivox {

std::vector<AppShortcut> TarnivoxShortcuts::appShortcuts(const std::vector<std::string>& presetNames) {
  const std::string app(applicationName);
  std::vector<std::string> presetPhrases;
  // Two loops keep the wordings grouped: presets A and B give "Применить A", "Применить B",
  // "Пресет A", "Пресет B", each ending in " в Tarnivox". Without presets the shortcut stays in
  // the list with no phrases.
  for (const auto& name : presetNames) presetPhrases.push_back("Применить " + name + " в " + app);
  for (const auto& name : presetNames) presetPhrases.push_back("Пресет " + name + " в " + app);
  return {
      {"ApplyPresetIntent", std::move(presetPhrases), "Применить пресет", "rectangle.stack"},
      {"SetBrightnessIntent", {"Яркость в " + app, "Задать яркость в " + app}, "Яркость", "sun.max"},
      {"SetXDRBoostIntent", {"Экстра-яркость в " + app, "XDR в " + app}, "Экстра-яркость", "sun.max.fill"},
      {"OpenControlPanelIntent", {"Открыть пульт " + app, "Пульт " + app}, "Пульт", "slider.horizontal.3"},
  };
}

}  // namespace tarnivox

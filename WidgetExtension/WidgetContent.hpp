#pragma once
// What the brightness and presets widgets show of a snapshot, before any drawing: a row for each
// display that has a brightness level, and the tiles of the first six presets with the active
// one marked. Each step button and tile carries the widget action it performs.

#include <string_view>
#include <vector>

#include <QString>

#include "Entities/Intent/WidgetIntent.hpp"
#include "Entities/Widget/WidgetSnapshot.hpp"

namespace tarnivox {

struct BrightnessRow {
  WidgetDisplayEntity display;  // hardware key and name
  double level = 0;             // 0…1, the percentage and the bar alike
  QString percent;              // "45 %"

  WidgetIntent step(bool up) const { return WidgetIntent(WidgetIntent::StepBrightness{up, display}); }
};

struct BrightnessContent {
  static constexpr std::string_view title = "Яркость";
  static constexpr std::string_view symbol = "sun.max.fill";
  static constexpr std::string_view emptyText = "Нет экранов с регулировкой яркости";

  std::vector<BrightnessRow> rows;

  static BrightnessContent of(const WidgetSnapshot& snapshot);
};

struct PresetTile {
  WidgetPresetEntity preset;
  bool active = false;

  WidgetIntent apply() const { return WidgetIntent(WidgetIntent::ApplyPreset{preset}); }
};

struct PresetsContent {
  static constexpr std::string_view title = "Пресеты";
  static constexpr std::string_view symbol = "rectangle.stack";
  static constexpr std::string_view emptyTitle = "Нет пресетов";
  static constexpr std::string_view emptyHint = "Сохраните пресет в «Пульте»";
  static constexpr std::size_t maxTiles = 6;

  std::vector<PresetTile> tiles;

  static PresetsContent of(const WidgetSnapshot& snapshot);
};

}  // namespace tarnivox

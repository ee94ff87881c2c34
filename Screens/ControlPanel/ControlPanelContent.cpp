/*
 * Builds the panel's layout in steps from settings that are only read. shownLayout takes the
 * stored layout, adds to its own copy what is switched on, and filters last, so that an added tile
 * must pass the same test as a stored one. scrollCap and face stand apart from this path.
 */
#include "Screens/ControlPanel/ControlPanelContent.hpp"

#include <algorithm>
#include <cmath>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"
#include "Shared/Style/TilePalette.hpp"

namespace tarnivox::ControlPanelContent {

PanelLayout storedLayout(const SettingsStore& defaults) {
  const auto stored = defaults.value(PanelLayout::defaultsKey);
  const auto* text = stored ? stored->get<std::string>() : nullptr;
  // A value of the wrong type counts as missing, for the list text as well as for each older flag.
  return PanelLayout(text ? std::optional(*text) : std::nullopt, [&defaults](std::string_view key) -> std::optional<bool> {
    const auto flag = defaults.value(key);
    const bool* value = flag ? flag->get<bool>() : nullptr;
    return value ? std::optional(*value) : std::nullopt;
  });
}

// Widgets that are not compact pass unasked; a compact one needs a model that has it. The order is
// kept.
PanelLayout available(const PanelLayout& layout, const SystemColorModel* systemColor) {
  std::vector<PanelWidget> widgets;
  for (const auto widget : layout.widgets())
    if (!isCompact(widget) || (systemColor && systemColor->has(widget))) widgets.push_back(widget);
  return PanelLayout(std::move(widgets));
}

PanelLayout shownLayout(const SettingsStore& defaults, bool studioActive, const SystemColorModel* systemColor) {
  auto layout = storedLayout(defaults);
  if (studioActive && !layout.contains(PanelWidget::studio)) layout.place(PanelWidget::studio, std::nullopt);
  // A grayscale state the model cannot tell counts as off, so no tile is added for it.
  if (systemColor && systemColor->grayscale().value_or(false) && !layout.contains(PanelWidget::grayscale))
    layout.place(PanelWidget::grayscale, std::nullopt);
  return available(layout, systemColor);
}

double scrollCap(const std::optional<Rect>& visibleFrame) {
  if (!visibleFrame) return capWithoutScreen;
  // A visible height of 900 gives 706; 350 would give 156 and is raised to 200. An infinite or NaN
  // height also gets the smallest cap.
  const double cap = visibleFrame->size.height - reservedHeight;
  return std::isfinite(cap) ? std::max(smallestCap, cap) : smallestCap;
}

Face face(PanelWidget widget) {
  using namespace TilePalette;
  switch (widget) {
    case PanelWidget::presets:
      return {QStringLiteral("Пресеты"), QStringLiteral("Пресет в один клик"), tileTeal(), "square.stack.3d.up.fill"};
    case PanelWidget::desk:
      return {QStringLiteral("Стол"), QStringLiteral("Схема расположения"), tileBlue(), "display.2"};
    case PanelWidget::displays:
      return {QStringLiteral("Экраны"), QStringLiteral("Яркость и разрешение"), tileOrange(), "sun.max.fill"};
    case PanelWidget::nightShift:
      return {QStringLiteral("Ночной свет"), QStringLiteral("Теплее вечером"), tileIndigo(), "moon.fill"};
    case PanelWidget::trueTone:
      return {QStringLiteral("Адаптивный белый"), QStringLiteral("Белый под освещение"), tilePurple(),
              "lightspectrum.horizontal"};
    case PanelWidget::grayscale:
      return {QStringLiteral("Ч/б"), QStringLiteral("Оттенки серого"), tileGray(), "circle.lefthalf.filled"};
    case PanelWidget::virtualScreens:
      return {QStringLiteral("Виртуальные экраны"), QStringLiteral("Включить и отключить"), tileGreen(),
              "plus.rectangle.fill.on.rectangle.fill"};
    case PanelWidget::studio:
      return {QStringLiteral("Студия"), QStringLiteral("Плитки на одном экране"), tilePink(), "rectangle.split.3x1.fill"};
  }
  // The switch has no default, so that the compiler can point out a widget added without a face.
  // Only a value outside the enumeration gets this empty one.
  return {};
}

}  // namespace tarnivox::ControlPanelContent

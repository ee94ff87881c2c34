/*
 * Maps panel widgets to their stored names and back, and tells which are compact. `PanelLayout`
 * saves these names, so a renamed one is dropped when an older layout is read.
 */
#include "Entities/Panel/PanelWidget.hpp"

namespace tarnivox {

std::string_view rawValue(PanelWidget widget) {
  switch (widget) {
    case PanelWidget::presets: return "presets";
    case PanelWidget::desk: return "desk";
    case PanelWidget::displays: return "displays";
    case PanelWidget::nightShift: return "nightShift";
    case PanelWidget::trueTone: return "trueTone";
    case PanelWidget::grayscale: return "grayscale";
    case PanelWidget::virtualScreens: return "virtualScreens";
    case PanelWidget::studio: return "studio";
  }
  return {};
}

std::optional<PanelWidget> panelWidgetFromRawValue(std::string_view text) {
  // Searching through `rawValue` keeps both directions in step, but a widget missing from
  // `kAllPanelWidgets` can't be read back.
  for (const auto widget : kAllPanelWidgets)
    if (rawValue(widget) == text) return widget;
  return std::nullopt;
}

bool isCompact(PanelWidget widget) {
  return widget == PanelWidget::nightShift || widget == PanelWidget::trueTone || widget == PanelWidget::grayscale;
}

}  // namespace tarnivox

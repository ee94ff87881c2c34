#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace tarnivox {

// The widgets the control panel can show, in their fixed order.
enum class PanelWidget { presets, desk, displays, nightShift, trueTone, grayscale, virtualScreens, studio };

inline constexpr std::array<PanelWidget, 8> kAllPanelWidgets{
    PanelWidget::presets,    PanelWidget::desk,      PanelWidget::displays,       PanelWidget::nightShift,
    PanelWidget::trueTone,   PanelWidget::grayscale, PanelWidget::virtualScreens, PanelWidget::studio};

std::string_view rawValue(PanelWidget widget);
// Exact, case-sensitive match of the stored names.
std::optional<PanelWidget> panelWidgetFromRawValue(std::string_view text);
// Small tiles that share a row with neighbouring small tiles.
bool isCompact(PanelWidget widget);

}  // namespace tarnivox

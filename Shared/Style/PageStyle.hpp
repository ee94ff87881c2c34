#pragma once
// The two fills every page of the main window shares: the resting card of row groups, hints and
// tiles, and a clickable tile under the pointer. Both are the palette's text colour, faint.

#include <QColor>
#include <QPalette>

#include "Shared/Style/Panel.hpp"

namespace tarnivox::PageStyle {

inline constexpr double cardOpacity = 0.05;
inline constexpr double hoverOpacity = 0.09;
inline constexpr double outlineOpacity = 0.06;  // the outline of cards and tiles at rest
inline constexpr double cornerRadius = 14;

inline QColor card(const QPalette& palette) { return Panel::withOpacity(Panel::primary(palette), cardOpacity); }
inline QColor hover(const QPalette& palette) { return Panel::withOpacity(Panel::primary(palette), hoverOpacity); }
inline QColor outline(const QPalette& palette) { return Panel::withOpacity(Panel::primary(palette), outlineOpacity); }

}  // namespace tarnivox::PageStyle

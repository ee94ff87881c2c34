#pragma once
// One display as the display map draws it: its desktop picture (a dashed outline for a virtual
// display), its notch, its label and, when selected, the accent border; a shadow under it.
// Drawing only: the map places it and handles the input.

#include <QRectF>
#include <QString>

#include "Entities/Arrangement/DisplayPlacement.hpp"
#include "Widgets/DisplayMap/DisplayMapGeometry.hpp"

class QPainter;
class QPalette;

namespace tarnivox {

class DisplayWallpaper;

namespace DisplayTile {

// "DELL U2720Q · 1920×1080" in the window style, the name alone in the mini style.
QString label(const DisplayPlacement& placement, DisplayMapStyle style);
// The notch's rectangle within a tile of `size`; never under 2 points high. Empty without one.
QRectF notchRect(const DisplayPlacement& placement, QSizeF size);

// `wallpaper` holds the display's desktop picture; without it the drawn stand-in shows.
void paint(QPainter& painter, const QRectF& rect, const DisplayPlacement& placement, bool selected,
           DisplayMapStyle style, const QPalette& palette, const DisplayWallpaper* wallpaper = nullptr);

inline constexpr double cornerRadius = 5;
inline constexpr double minimumNotchHeight = 2;
inline constexpr double notchRadius = 2.5;
inline constexpr double selectedBorder = 2.5;
inline constexpr double shadowOffset = 8;
inline constexpr double smallestLabelScale = 0.8;

}  // namespace DisplayTile

namespace AnchorDot {
// The solid dot in its pale halo, centred on `centre`.
void paint(QPainter& painter, QPointF centre);
inline constexpr double diameter = 9;
inline constexpr double halo = 15;
}  // namespace AnchorDot

}  // namespace tarnivox

/*
 * Each tint is a function-local static, built on the first call and returned by reference, so it
 * is ready even when another file's static initialiser asks for it.
 */
#include "Shared/Style/TilePalette.hpp"

namespace tarnivox::TilePalette {

namespace {

// Channels run from 0 to 1, not 0 to 255: 0.10 is about 26 of 255.
QColor rgb(double red, double green, double blue) { return QColor::fromRgbF(float(red), float(green), float(blue), 1.0F); }

}  // namespace

// clang-format off
const QColor& tileBlue()   { static const QColor colour = rgb(0.10, 0.45, 0.91); return colour; }
const QColor& tileOrange() { static const QColor colour = rgb(0.83, 0.37, 0.04); return colour; }
const QColor& tilePurple() { static const QColor colour = rgb(0.61, 0.30, 0.88); return colour; }
const QColor& tileTeal()   { static const QColor colour = rgb(0.04, 0.54, 0.60); return colour; }
const QColor& tileIndigo() { static const QColor colour = rgb(0.35, 0.34, 0.84); return colour; }
const QColor& tileGreen()  { static const QColor colour = rgb(0.09, 0.54, 0.29); return colour; }
const QColor& tilePink()   { static const QColor colour = rgb(0.88, 0.14, 0.37); return colour; }
// Blue sits 0.02 above red and green, so this gray is faintly cool.
const QColor& tileGray()   { static const QColor colour = rgb(0.43, 0.43, 0.45); return colour; }
// clang-format on

}  // namespace tarnivox::TilePalette

#pragma once
// The tints of the main window's symbol tiles: sidebar rows, section symbols, feature tiles and
// the tiles of the pages and the control panel. Each colour is made once, opaque sRGB.

#include <QColor>

namespace tarnivox::TilePalette {

const QColor& tileBlue();
const QColor& tileOrange();
const QColor& tilePurple();
const QColor& tileTeal();
const QColor& tileIndigo();
const QColor& tileGreen();
const QColor& tilePink();
const QColor& tileGray();

}  // namespace tarnivox::TilePalette

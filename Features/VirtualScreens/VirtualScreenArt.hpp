#pragma once
// The drawing pieces of the virtual-screen illustrations, each painted centred on a point:
// a real screen, the dashed outline of an invisible one, a small window and the pointer.
// Measures are points.

#include <QPointF>
#include <QSizeF>

class QPainter;
class QPalette;

namespace tarnivox::VirtualScreenArt {

inline constexpr QSizeF screenSize{140, 88};
inline constexpr double screenRadius = 8;
inline constexpr double menuBarHeight = 8;
inline constexpr QSizeF windowSize{56, 38};

// A screen in the accent-to-purple gradient with its menu bar.
void paintRealScreen(QPainter& painter, QPointF centre);
// An invisible screen of `size`: its dashed outline, a faint menu bar and the crossed-out eye
// in its bottom trailing corner, in the palette's secondary colour.
void paintGhostScreen(QPainter& painter, QPointF centre, QSizeF size, const QPalette& palette);
// A white window with its three title-bar buttons and a soft shadow.
void paintMiniWindow(QPainter& painter, QPointF centre);
// The black pointer with a thin white outline; `centre` is the centre of its symbol box.
void paintPointer(QPainter& painter, QPointF centre);

}  // namespace tarnivox::VirtualScreenArt

#pragma once
// The colours of the arrangement maps (the desk's display map and the studio's map of its
// target): each but `anchor` has a light and a dark value and is resolved from the widget's
// palette when it is drawn, so a change of appearance recolours a map without rebuilding it.

#include <QColor>
#include <QPalette>

#include "Shared/Style/Panel.hpp"

namespace tarnivox::MapColor {

struct Adaptive {
  QColor light;
  QColor dark;
  QColor resolved(Panel::Appearance appearance) const { return appearance == Panel::Appearance::dark ? dark : light; }
  QColor resolved(const QPalette& palette) const { return resolved(Panel::appearance(palette)); }
};

const Adaptive& windowBackground();  // the window-style map
const Adaptive& miniBackground();    // the mini-style map
const Adaptive& dot();               // the dot grid
const Adaptive& guide();             // alignment guides while dragging
const Adaptive& ghost();             // outline of a dragged display's old place
const Adaptive& virtualFill();       // a virtual display's tile
const Adaptive& virtualStroke();     // a virtual display's dashed outline
// The same in both appearances: where centres line up.
QColor anchor();

}  // namespace tarnivox::MapColor

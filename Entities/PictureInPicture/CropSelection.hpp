#pragma once
// The crop editor's arithmetic: a selection in unit coordinates of the picture as shown (after
// flips and turns, origin at the top left), drawn between two points, moved by a drag, and the
// size it keeps in source pixels.

#include <string>

#include "Entities/Common/Geometry.hpp"

namespace tarnivox {

struct CropSelection {
  // No side of a selection is ever shorter than this.
  static constexpr double minimumSide = 0.05;

  // A location in a view of `view` points, as a unit point clamped into the square; a view
  // narrower or lower than one point counts as one point.
  static Point normalised(Point location, Size view);
  // The selection spanned by two unit points: each side at least `minimumSide`, pulled inwards
  // where that would cross the right or bottom edge.
  static Rect select(Point from, Point to);
  // `base` moved by `translation` (view points), its size unchanged, kept inside the square.
  static Rect moved(const Rect& base, Point translation, Size view);
  // Corner `index` clockwise from the top left (0 top left, 1 top right, 2 bottom right,
  // 3 bottom left); the opposite corner is (index + 2) mod 4.
  static Point corner(const Rect& selection, int index);
  // "width × height" of the selection in the picture's pixels, turned with the picture.
  static std::string readout(const Rect& selection, Size pixelSize, int quarterTurns);
};

}  // namespace tarnivox

#pragma once
// Sizing a new picture-in-picture window and snapping a dragged one to the screen's edges.

#include <optional>

#include "Entities/Common/Geometry.hpp"

namespace tarnivox {

struct PictureInPictureLayout {
  // The content scaled, keeping its aspect, to fit `fraction` of the screen; rounded.
  static Size defaultContentSize(Size display, Size screen, double fraction);
  // The frame moved onto the nearest inset screen edges within `threshold`; nothing when it
  // stays where it is. The size never changes.
  static std::optional<Rect> snapped(const Rect& frame, const Rect& screen, double threshold, double margin);
};

}  // namespace tarnivox

#pragma once
// The options of one picture-in-picture window, and the mapping between the source picture's
// unit coordinates and those of the picture as shown (after flips and quarter turns).

#include <optional>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct PictureInPictureSettings {
  // The window's opacity stays within this range.
  static constexpr double minimumOpacity = 0.3;
  static constexpr double maximumOpacity = 1.0;

  bool flipsHorizontally = false;
  bool flipsVertically = false;
  int quarterTurns = 0;      // clockwise; kept in 0...3
  std::optional<Rect> crop;  // shown part of the source, unit square, origin at the top left
  bool floats = true;
  double opacity = 1.0;
  bool passesClicks = false;

  friend bool operator==(const PictureInPictureSettings&, const PictureInPictureSettings&) = default;

  void rotate();
  // The shown content's size for a source of the given size: cut to the crop, then turned.
  Size contentAspect(Size display) const;
  Rect displayed(const Rect& sourceRect) const;
  Rect source(const Rect& displayedRect) const;

  // JSON: every field by name, "crop" ([[x, y], [w, h]]) only when set. Reading brings stored
  // values back into range: turns modulo 4, opacity into its range, the crop into the unit
  // square (none when nothing of it is left).
  Json toJson() const;
  static PictureInPictureSettings fromJson(const Json& value);
};

}  // namespace tarnivox

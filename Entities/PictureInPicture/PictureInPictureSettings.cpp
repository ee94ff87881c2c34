/*
 * Holds the geometry and JSON form of a picture's settings. A source rectangle is shown by
 * flipping it and then turning it clockwise; `source()` undoes those steps in reverse order. Both
 * work in unit coordinates and share `mapCorners`. Turns count by their remainder modulo 4, and
 * `fromJson` also brings opacity and crop into range before they reach the settings.
 */
#include "Entities/PictureInPicture/PictureInPictureSettings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarnivox {

namespace {

// Any whole number of turns, however large: only its remainder by 4 counts.
int normalizedTurns(std::int64_t turns) { return static_cast<int>(((turns % 4) + 4) % 4); }

// The stored turns, from any whole number the JSON holds: signed and unsigned 64-bit integers,
// and whole numbers written with a fraction or an exponent, however large or negative.
int storedTurns(const Json& object) {
  const auto turns = json::required<Json>(object, "quarterTurns");
  // The remainder is taken while still unsigned, since values above the signed 64-bit maximum
  // would not fit `normalizedTurns`.
  if (turns.is_number_unsigned()) return static_cast<int>(turns.get<std::uint64_t>() % 4);
  if (turns.is_number_float()) {
    const double value = turns.get<double>();
    if (std::isfinite(value) && std::trunc(value) == value) {
      // 6.0 becomes 2, and -1.0 leaves -1, which is raised to 3.
      const double remainder = std::fmod(value, 4.0);  // exact, with the sign of the value
      return static_cast<int>(remainder < 0 ? remainder + 4 : remainder);
    }
  }
  // Signed integers; anything else (a fraction, a Boolean, text) throws the usual error.
  return normalizedTurns(json::required<std::int64_t>(object, "quarterTurns"));
}

// Two opposite corners are enough because flips and quarter turns keep sides parallel to the axes.
// They may trade places on the way, so the minimum and the absolute difference rebuild the origin
// and size.
template <class Step>
Rect mapCorners(const Rect& rect, Step step) {
  const Point a = step(Point{rect.minX(), rect.minY()});
  const Point b = step(Point{rect.maxX(), rect.maxY()});
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

}  // namespace

// Widened before adding, so the largest `int` does not overflow; 3 turns wrap to 0.
void PictureInPictureSettings::rotate() { quarterTurns = normalizedTurns(std::int64_t{quarterTurns} + 1); }

Size PictureInPictureSettings::contentAspect(Size display) const {
  const Rect c = crop.value_or(Rect(0, 0, 1, 1));
  const double w = display.width * c.size.width;
  const double h = display.height * c.size.height;
  // An odd number of quarter turns exchanges width and height.
  return normalizedTurns(quarterTurns) % 2 == 0 ? Size{w, h} : Size{h, w};
}

Rect PictureInPictureSettings::displayed(const Rect& sourceRect) const {
  const int turns = normalizedTurns(quarterTurns);
  return mapCorners(sourceRect, [&](Point p) {
    if (flipsHorizontally) p.x = 1 - p.x;
    if (flipsVertically) p.y = 1 - p.y;
    // One clockwise turn: (0.2, 0) on the top edge goes to (1, 0.2) on the right edge.
    for (int i = 0; i < turns; ++i) p = Point{1 - p.y, p.x};
    return p;
  });
}

Rect PictureInPictureSettings::source(const Rect& displayedRect) const {
  const int turns = normalizedTurns(quarterTurns);
  return mapCorners(displayedRect, [&](Point p) {
    // The inverse turn takes (1, 0.2) back to (0.2, 0). It must precede the flips, because
    // `displayed()` flips first.
    for (int i = 0; i < turns; ++i) p = Point{p.y, 1 - p.x};
    if (flipsHorizontally) p.x = 1 - p.x;
    if (flipsVertically) p.y = 1 - p.y;
    return p;
  });
}

Json PictureInPictureSettings::toJson() const {
  Json out{{"flipsHorizontally", flipsHorizontally}, {"flipsVertically", flipsVertically},
           {"quarterTurns", quarterTurns},           {"floats", floats},
           {"opacity", opacity},                     {"passesClicks", passesClicks}};
  json::putOptional(out, "crop", crop);
  return out;
}

PictureInPictureSettings PictureInPictureSettings::fromJson(const Json& value) {
  json::requireObject(value, "PictureInPictureSettings");
  PictureInPictureSettings settings;
  settings.flipsHorizontally = json::required<bool>(value, "flipsHorizontally");
  settings.flipsVertically = json::required<bool>(value, "flipsVertically");
  settings.quarterTurns = storedTurns(value);
  settings.floats = json::required<bool>(value, "floats");
  settings.opacity = std::clamp(json::required<double>(value, "opacity"), minimumOpacity, maximumOpacity);
  settings.passesClicks = json::required<bool>(value, "passesClicks");
  if (const auto crop = json::optional<Rect>(value, "crop")) {
    // A crop reaching outside the picture is trimmed to it. One with nothing left inside is
    // dropped, and `contentAspect()` then counts the whole picture.
    const Rect kept = crop->intersection(Rect(0, 0, 1, 1));
    if (!kept.isEmpty()) settings.crop = kept;
  }
  return settings;
}

}  // namespace tarnivox

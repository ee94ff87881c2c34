#pragma once
// Plane geometry with the semantics the arrangement code relies on: rectangles may have
// negative sizes (every query works on the standardised form), the null rectangle stands for
// "no rectangle" (the result of an empty intersection) and is absorbed by union.

#include <optional>

#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;

  // JSON: [x, y]
  Json toJson() const { return Json::array({x, y}); }
  static Point fromJson(const Json& value);
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;

  // JSON: [width, height]
  Json toJson() const { return Json::array({width, height}); }
  static Size fromJson(const Json& value);
};

struct Rect {
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}
  constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

  // The null rectangle: origin at infinity, zero size.
  static Rect null();
  static constexpr Rect zero() { return Rect(); }

  bool isNull() const;
  // Null, or zero width or height.
  bool isEmpty() const;
  // True when any coordinate is infinite (the null rectangle included).
  bool isInfinite() const;

  double minX() const;
  double midX() const;
  double maxX() const;
  double minY() const;
  double midY() const;
  double maxY() const;
  double width() const;   // absolute
  double height() const;  // absolute
  Point center() const { return {midX(), midY()}; }

  // Same rectangle with non-negative width and height.
  Rect standardized() const;
  Rect offsetBy(double dx, double dy) const;
  // Shrinks by dx on the left and right and dy at top and bottom; null when nothing is left.
  Rect insetBy(double dx, double dy) const;
  // Null when the two share no point; touching edges give a rectangle of zero width or height.
  Rect intersection(const Rect& other) const;
  // The smallest rectangle holding both; a null operand is ignored.
  Rect unionWith(const Rect& other) const;
  // Overlap with a positive area.
  bool intersects(const Rect& other) const;
  // Half-open: the min edges belong to the rectangle, the max edges do not.
  bool contains(Point point) const;
  bool contains(const Rect& other) const;

  friend bool operator==(const Rect& a, const Rect& b);

  // JSON: [[x, y], [width, height]]
  Json toJson() const { return Json::array({origin.toJson(), size.toJson()}); }
  static Rect fromJson(const Json& value);
};

}  // namespace tarnivox

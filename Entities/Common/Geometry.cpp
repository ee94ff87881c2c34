/*
 * Computes with rectangles through their edges: minX, maxX, minY and maxY undo negative sizes, and
 * intersection, union and containment work on those edges instead of the raw fields. The null
 * rectangle, marked by an origin at plus infinity on both axes, is handled ahead of the arithmetic
 * so that its infinite edges don't leak into results. Decoding throws DecodingError on a wrong
 * shape.
 */
#include "Entities/Common/Geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnivox {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();

std::pair<double, double> decodePair(const Json& value, const char* what) {
  if (!value.is_array() || value.size() != 2)
    throw DecodingError(std::string(what) + ": expected an array of two numbers.");
  return {json::decode<double>(value[0]), json::decode<double>(value[1])};
}
}  // namespace

Point Point::fromJson(const Json& value) {
  const auto [x, y] = decodePair(value, "Point");
  return {x, y};
}

Size Size::fromJson(const Json& value) {
  const auto [w, h] = decodePair(value, "Size");
  return {w, h};
}

Rect Rect::fromJson(const Json& value) {
  if (!value.is_array() || value.size() != 2) throw DecodingError("Rect: expected [[x, y], [width, height]].");
  return Rect(Point::fromJson(value[0]), Size::fromJson(value[1]));
}

Rect Rect::null() { return Rect(kInf, kInf, 0, 0); }

bool Rect::isNull() const { return std::isinf(origin.x) && std::isinf(origin.y) && origin.x > 0 && origin.y > 0; }

bool Rect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

bool Rect::isInfinite() const {
  return std::isinf(origin.x) || std::isinf(origin.y) || std::isinf(size.width) || std::isinf(size.height);
}

double Rect::minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
double Rect::maxX() const { return size.width < 0 ? origin.x : origin.x + size.width; }
// Holds for negative widths too: x 10 with width -4 spans 6 to 10, and 10 + -4 / 2 gives the
// middle, 8.
double Rect::midX() const { return origin.x + size.width / 2; }
double Rect::minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
double Rect::maxY() const { return size.height < 0 ? origin.y : origin.y + size.height; }
double Rect::midY() const { return origin.y + size.height / 2; }
double Rect::width() const { return std::fabs(size.width); }
double Rect::height() const { return std::fabs(size.height); }

Rect Rect::standardized() const {
  if (isNull()) return *this;
  return Rect(minX(), minY(), width(), height());
}

Rect Rect::offsetBy(double dx, double dy) const {
  // An offset of minus infinity would turn the null origin into NaN, and the result would no
  // longer be null.
  if (isNull()) return *this;
  return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

Rect Rect::insetBy(double dx, double dy) const {
  if (isNull()) return *this;
  const Rect s = standardized();
  const double w = s.size.width - 2 * dx;
  const double h = s.size.height - 2 * dy;
  // Exactly zero is kept: a 10 by 10 rectangle inset by 5 becomes an empty one at its centre,
  // while 6 leaves -2 and gives null.
  if (w < 0 || h < 0) return null();
  return Rect(s.origin.x + dx, s.origin.y + dy, w, h);
}

Rect Rect::intersection(const Rect& other) const {
  if (isNull() || other.isNull()) return null();
  const double x1 = std::max(minX(), other.minX());
  const double x2 = std::min(maxX(), other.maxX());
  const double y1 = std::max(minY(), other.minY());
  const double y2 = std::min(maxY(), other.maxY());
  if (x1 > x2 || y1 > y2) return null();
  return Rect(x1, y1, x2 - x1, y2 - y1);
}

Rect Rect::unionWith(const Rect& other) const {
  // Taking the max with a null operand's infinite edge would make the size infinite, so the other
  // operand is returned alone, standardised like a computed result. An empty operand that is not
  // null still stretches the union.
  if (isNull()) return other.standardized();
  if (other.isNull()) return standardized();
  const double x1 = std::min(minX(), other.minX());
  const double x2 = std::max(maxX(), other.maxX());
  const double y1 = std::min(minY(), other.minY());
  const double y2 = std::max(maxY(), other.maxY());
  return Rect(x1, y1, x2 - x1, y2 - y1);
}

bool Rect::intersects(const Rect& other) const { return !intersection(other).isEmpty(); }

bool Rect::contains(Point point) const {
  if (isNull()) return false;
  return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

// Unlike the point test, the max edges count as inside here, so a rectangle that is not null
// contains itself.
bool Rect::contains(const Rect& other) const {
  if (isNull() || other.isNull()) return false;
  return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
}

// Rectangles covering the same area are equal whichever corner they start from: (10, 10, -10, -10)
// equals (0, 0, 10, 10). Null ones are equal whatever their sizes.
bool operator==(const Rect& a, const Rect& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  const Rect sa = a.standardized();
  const Rect sb = b.standardized();
  return sa.origin == sb.origin && sa.size == sb.size;
}

}  // namespace tarnivox

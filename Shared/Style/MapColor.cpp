/*
 * Holds the maps' colour pairs, light value first. Each pair is a function-local static, made on
 * the first call and handed out by reference, so it is built once and the caller resolves it for
 * its own palette.
 */
#include "Shared/Style/MapColor.hpp"

namespace tarnivox::MapColor {

namespace {

QColor rgb(float r, float g, float b) { return QColor::fromRgbF(r, g, b); }
QColor black(float alpha) { return QColor::fromRgbF(0, 0, 0, alpha); }
QColor white(float alpha) { return QColor::fromRgbF(1, 1, 1, alpha); }

}  // namespace

const Adaptive& windowBackground() {
  static const Adaptive colour{rgb(0.91f, 0.92f, 0.94f), rgb(0.082f, 0.086f, 0.106f)};
  return colour;
}
// Black in both looks, unlike the dots and guides: it darkens what lies behind it, more strongly
// in the dark look.
const Adaptive& miniBackground() {
  static const Adaptive colour{black(0.06f), black(0.25f)};
  return colour;
}
const Adaptive& dot() {
  static const Adaptive colour{black(0.12f), white(0.10f)};
  return colour;
}
const Adaptive& guide() {
  static const Adaptive colour{black(0.6f), white(0.75f)};
  return colour;
}
const Adaptive& ghost() {
  static const Adaptive colour{black(0.6f), white(0.6f)};
  return colour;
}
const Adaptive& virtualFill() {
  static const Adaptive colour{black(0.04f), white(0.06f)};
  return colour;
}
const Adaptive& virtualStroke() {
  static const Adaptive colour{black(0.4f), white(0.55f)};
  return colour;
}
QColor anchor() { return QColor::fromRgbF(1.0f, 0.7f, 0.28f); }

}  // namespace tarnivox::MapColor

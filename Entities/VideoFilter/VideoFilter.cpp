#include "Entities/VideoFilter/VideoFilter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>
#include <utility>

namespace tarnivox {

namespace {

constexpr double kTolerance = 0.0005;

bool near(double value, double target, double tolerance = kTolerance) { return std::fabs(value - target) < tolerance; }

using DoubleField = std::pair<std::string_view, double VideoFilter::*>;
using BoolField = std::pair<std::string_view, bool VideoFilter::*>;

// Every required number of the JSON form, in field order.
constexpr std::array<DoubleField, 21> kDoubleFields{{
    {"sharpness", &VideoFilter::sharpness},   {"zoom", &VideoFilter::zoom},
    {"offsetX", &VideoFilter::offsetX},       {"offsetY", &VideoFilter::offsetY},
    {"rotation", &VideoFilter::rotation},     {"keystoneX", &VideoFilter::keystoneX},
    {"keystoneY", &VideoFilter::keystoneY},   {"brightness", &VideoFilter::brightness},
    {"contrast", &VideoFilter::contrast},     {"saturation", &VideoFilter::saturation},
    {"hue", &VideoFilter::hue},               {"kelvin", &VideoFilter::kelvin},
    {"tint", &VideoFilter::tint},             {"gamma", &VideoFilter::gamma},
    {"gainRed", &VideoFilter::gainRed},       {"gainGreen", &VideoFilter::gainGreen},
    {"gainBlue", &VideoFilter::gainBlue},     {"liftRed", &VideoFilter::liftRed},
    {"liftGreen", &VideoFilter::liftGreen},   {"liftBlue", &VideoFilter::liftBlue},
    {"lutMix", &VideoFilter::lutMix},
}};

constexpr std::array<BoolField, 2> kBoolFields{{
    {"flipsHorizontally", &VideoFilter::flipsHorizontally},
    {"flipsVertically", &VideoFilter::flipsVertically},
}};

}  // namespace

bool VideoFilter::hasGeometry() const {
  return !(near(zoom, 1) && near(offsetX, 0) && near(offsetY, 0) && near(rotation, 0) && near(keystoneX, 0) &&
           near(keystoneY, 0) && !flipsHorizontally && !flipsVertically);
}

bool VideoFilter::hasGrade() const {
  return !(near(brightness, 0) && near(hue, 0) && near(tint, 0) && near(liftRed, 0) && near(liftGreen, 0) &&
           near(liftBlue, 0) && near(contrast, 1) && near(saturation, 1) && near(gamma, 1) && near(gainRed, 1) &&
           near(gainGreen, 1) && near(gainBlue, 1) && near(kelvin, 6500, 1));
}

bool VideoFilter::hasSharpening() const { return sharpness >= 0.005; }

bool VideoFilter::isIdentity() const {
  return !hasGeometry() && !hasGrade() && !hasSharpening() && !lut && !whiteNits;
}

VideoFilter::Corners VideoFilter::corners(double width, double height) const {
  const double fh = flipsHorizontally ? -1 : 1;
  const double fv = flipsVertically ? -1 : 1;
  const double theta = rotation * std::numbers::pi / 180;
  const double cosT = std::cos(theta);
  const double sinT = std::sin(theta);
  const Point centre{(0.5 + offsetX) * width, (0.5 + offsetY) * height};
  const double topH = 1 - std::max(keystoneX, 0.0);
  const double bottomH = 1 + std::min(keystoneX, 0.0);
  const double leftV = 1 + std::min(keystoneY, 0.0);
  const double rightV = 1 - std::max(keystoneY, 0.0);

  const auto corner = [&](double sx, double sy) {
    const double kh = sy > 0 ? topH : bottomH;
    const double kv = sx < 0 ? leftV : rightV;
    const double a = sx * kh * fh * zoom * width / 2;
    const double b = sy * kv * fv * zoom * height / 2;
    return Point{centre.x + a * cosT + b * sinT, centre.y - a * sinT + b * cosT};
  };
  return {corner(-1, 1), corner(1, 1), corner(-1, -1), corner(1, -1)};
}

Json VideoFilter::toJson() const {
  Json out = Json::object();
  for (const auto& [key, field] : kDoubleFields) out[std::string(key)] = this->*field;
  for (const auto& [key, field] : kBoolFields) out[std::string(key)] = this->*field;
  json::putOptional(out, "lut", lut);
  json::putOptional(out, "whiteNits", whiteNits);
  return out;
}

VideoFilter VideoFilter::fromJson(const Json& value) {
  json::requireObject(value, "VideoFilter");
  VideoFilter filter;
  for (const auto& [key, field] : kDoubleFields) filter.*field = json::required<double>(value, key);
  for (const auto& [key, field] : kBoolFields) filter.*field = json::required<bool>(value, key);
  filter.lut = json::optional<LUTReference>(value, "lut");
  filter.whiteNits = json::optional<double>(value, "whiteNits");
  return filter;
}

}  // namespace tarnivox

#include "Entities/VideoFilter/VideoFilter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <cstring>
#include <string_view>
#include <stdexcept>
#include <utility>

#include "Entities/ColorAdjust/ColorTransfer.hpp"
#include "Entities/VideoFilter/LUT3D.hpp"

namespace tarnivox {

namespace {

constexpr double kTolerance = 0.0005;
// Entries of a row graded together.
constexpr std::size_t kLanes = 4;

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

// The grade with its parameters in single precision and its white balance worked out once.
class Grade {
 public:
  explicit Grade(const VideoFilter& f)
      : white_(ColorTransfer::whitePoint(f.kelvin)),
        gain_{static_cast<float>(f.gainRed) * white_.red, static_cast<float>(f.gainGreen) * white_.green,
              static_cast<float>(f.gainBlue) * white_.blue},
        tint_(1 - 0.2f * static_cast<float>(f.tint)),
        brightness_(static_cast<float>(f.brightness)),
        contrast_(static_cast<float>(f.contrast)),
        gamma_(static_cast<float>(f.gamma)),
        rotatesHue_(f.hue != 0),
        cos_(std::cos(static_cast<float>(f.hue) * std::numbers::pi_v<float> / 180)),
        sin_(std::sin(static_cast<float>(f.hue) * std::numbers::pi_v<float> / 180)),
        saturation_(static_cast<float>(f.saturation)),
        lift_{static_cast<float>(f.liftRed), static_cast<float>(f.liftGreen), static_cast<float>(f.liftBlue)} {}

  RGBColor operator()(RGBColor c) const { return mixed(toned(c)); }

  // The first steps work on each channel alone: gains, brightness, contrast and gamma.
  RGBColor toned(RGBColor c) const {
    const float r = c.red * gain_.red;
    const float g = c.green * gain_.green * tint_;
    const float b = c.blue * gain_.blue;
    return {tone(r + brightness_), tone(g + brightness_), tone(b + brightness_)};
  }

  // The steps that mix the channels: hue, saturation and lift.
  RGBColor mixed(RGBColor c) const {
    float r = c.red;
    float g = c.green;
    float b = c.blue;
    mix(r, g, b);
    return {r, g, b};
  }

  // The same steps on one colour (T = float) or on four colours at once, lane by lane
  // (T = FloatLanes), with the same single-precision operations in the same order.
  template <class T>
  void mix(T& r, T& g, T& b) const {
    if (rotatesHue_) {
      // Rodrigues' rotation about the grey axis.
      const float q = 1 / std::sqrt(3.0f);
      const T s = (r + g + b) / 3.0f * (1 - cos_);
      const T rr = r * cos_ + (b - g) * q * sin_ + s;
      const T gg = g * cos_ + (r - b) * q * sin_ + s;
      const T bb = b * cos_ + (g - r) * q * sin_ + s;
      r = rr;
      g = gg;
      b = bb;
    }
    const T y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    r = y + (r - y) * saturation_;
    g = y + (g - y) * saturation_;
    b = y + (b - y) * saturation_;
    r = r + (1.0f - r) * lift_.red;
    g = g + (1.0f - g) * lift_.green;
    b = b + (1.0f - b) * lift_.blue;
  }

 private:
  // Clamp, contrast S-curve, then gamma: contrast comes first here, unlike in gamma tables.
  float tone(float x) const { return std::pow(ColorTransfer::sCurve(x, contrast_), gamma_); }

  RGBColor white_;
  RGBColor gain_;
  float tint_;
  float brightness_;
  float contrast_;
  float gamma_;
  bool rotatesHue_;
  float cos_;
  float sin_;
  float saturation_;
  RGBColor lift_;
};

// std::clamp to 0...1 in every lane, (v < 0 ? 0 : (1 < v ? 1 : v)): a value that is not a
// number stays one, and so does a negative zero.
FloatLanes clampedToUnit(FloatLanes v) {
  const FloatLanes zero{};
  const FloatLanes one = zero + 1.0f;
  return minLanes(one, maxLanes(zero, v));
}

// Four lanes of each of four channels become four entries of four channels.
void transposed(FloatLanes a, FloatLanes b, FloatLanes c, FloatLanes d, FloatLanes (&out)[kLanes]) {
  const FloatLanes ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
  const FloatLanes ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
  const FloatLanes cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
  const FloatLanes cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
  out[0] = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
  out[1] = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
  out[2] = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
  out[3] = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
}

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

RGBColor VideoFilter::graded(RGBColor color) const { return Grade(*this)(color); }

float VideoFilter::whiteGain(std::optional<double> currentNits) const {
  if (!whiteNits || !currentNits || !(*currentNits > 0)) return 1;
  return static_cast<float>(std::min(1.0, *whiteNits / *currentNits));
}

std::vector<std::uint8_t> VideoFilter::cube(const LUT3D* table, float whiteGain, int size) const {
  if (size < 2) throw std::invalid_argument("A colour cube needs at least two entries per side");
  const auto side = static_cast<std::size_t>(size);
  std::vector<std::uint8_t> bytes(side * side * side * 4 * sizeof(float));
  // The gain is linear light; the cube works on gamma-encoded values.
  const float w = std::pow(whiteGain, 0.45454544f);
  const bool grades = hasGrade();
  const Grade grade(*this);
  const bool mixes = table != nullptr && lutMix > 0;
  const auto mix = static_cast<float>(lutMix);
  const auto last = static_cast<float>(size - 1);

  // Each channel's own steps depend on its lattice index alone: worked out once per index
  // (the costly powers), not once per entry. The reds are padded to whole groups of four with
  // the last one, so that a row's last group reads four.
  const std::size_t groups = (side + kLanes - 1) / kLanes;
  std::vector<float> reds(groups * kLanes);
  std::vector<float> greens(side);
  std::vector<float> blues(side);
  for (std::size_t i = 0; i < side; ++i) {
    const float v = static_cast<float>(i) / last;
    const RGBColor toned = grades ? grade.toned(RGBColor{v, v, v}) : RGBColor{v, v, v};
    reds[i] = toned.red;
    greens[i] = toned.green;
    blues[i] = toned.blue;
  }
  std::fill(reds.begin() + static_cast<std::ptrdiff_t>(side), reds.end(), reds[side - 1]);

  // All on the calling thread (the filter model's background worker): even a cube of 64³
  // entries takes a few milliseconds, well within one push. Four entries of a row go through
  // every step together, channel by channel, and become four entries of (red, green, blue, 1).
  const FloatLanes ones = FloatLanes{} + 1.0f;
  std::uint8_t* out = bytes.data();
  for (std::size_t b = 0; b < side; ++b)
    for (std::size_t g = 0; g < side; ++g) {
      const FloatLanes rowGreen = FloatLanes{} + greens[g];
      const FloatLanes rowBlue = FloatLanes{} + blues[b];
      for (std::size_t r = 0; r < side; r += kLanes) {
        FloatLanes red = loadLanes(&reds[r]);
        FloatLanes green = rowGreen;
        FloatLanes blue = rowBlue;
        if (grades) grade.mix(red, green, blue);
        FloatLanes entries[kLanes];
        if (mixes) {
          const FloatLanes unitRed = clampedToUnit(red);
          const FloatLanes unitGreen = clampedToUnit(green);
          const FloatLanes unitBlue = clampedToUnit(blue);
          FloatLanes looked[kLanes];
          table->sample(unitRed, unitGreen, unitBlue, looked);
          transposed(unitRed, unitGreen, unitBlue, ones, entries);
          for (std::size_t k = 0; k < kLanes; ++k) entries[k] = (entries[k] + (looked[k] - entries[k]) * mix) * w;
        } else {
          transposed(red * w, green * w, blue * w, ones, entries);
        }
        const std::size_t count = std::min(kLanes, side - r);
        for (std::size_t k = 0; k < count; ++k) {
          FloatLanes entry = entries[k];
          entry[3] = 1.0f;
          std::memcpy(out, &entry, sizeof entry);
          out += sizeof entry;
        }
      }
    }
  return bytes;
}

Json VideoFilter::toJson() const {
  Json out = Json::object();
  for (const auto& [key, field] : kDoubleFields) out[std::string(key)] = this->*field;
  for (const auto& [key, field] : kBoolFields) out[std::string(key)] = this->*field;
  json::putOptional(out, "lut", lut);
  json::putOptional(out, "whiteNits", whiteNits);
  return out;
}

VideoFilter VideoFilter::decode(const Json& value, std::optional<std::string>* droppedLUT) {
  json::requireObject(value, "VideoFilter");
  const bool lenient = droppedLUT != nullptr;
  VideoFilter filter;
  // Leniently read, a member that is missing (or null, as a non-finite number is written)
  // keeps its neutral value; one of the wrong type still makes the record unreadable.
  for (const auto& [key, field] : kDoubleFields)
    filter.*field = lenient ? json::optional<double>(value, key).value_or(filter.*field) : json::required<double>(value, key);
  for (const auto& [key, field] : kBoolFields)
    filter.*field = lenient ? json::optional<bool>(value, key).value_or(filter.*field) : json::required<bool>(value, key);
  if (lenient) {
    try {
      filter.lut = json::optional<LUTReference>(value, "lut");
    } catch (const DecodingError& error) {
      *droppedLUT = error.what();
    }
  } else {
    filter.lut = json::optional<LUTReference>(value, "lut");
  }
  filter.whiteNits = json::optional<double>(value, "whiteNits");
  if (filter.whiteNits && *filter.whiteNits < 0) filter.whiteNits.reset();
  for (double VideoFilter::*exponent : {&VideoFilter::contrast, &VideoFilter::gamma})
    if (filter.*exponent < 0) filter.*exponent = 1;
  for (double VideoFilter::*number :
       {&VideoFilter::brightness, &VideoFilter::saturation, &VideoFilter::hue, &VideoFilter::tint,
        &VideoFilter::gainRed, &VideoFilter::gainGreen, &VideoFilter::gainBlue, &VideoFilter::liftRed,
        &VideoFilter::liftGreen, &VideoFilter::liftBlue, &VideoFilter::lutMix})
    filter.*number = std::clamp(filter.*number, -storedGradeLimit, storedGradeLimit);
  return filter;
}

VideoFilter VideoFilter::fromJson(const Json& value) { return decode(value, nullptr); }

VideoFilter VideoFilter::fromStoredJson(const Json& value, std::optional<std::string>& droppedLUT) {
  droppedLUT.reset();
  return decode(value, &droppedLUT);
}

}  // namespace tarnivox

#pragma once
// A display's video filter: the geometry, sharpening and colour-grading parameters of the
// picture shown through its filter windows, with their JSON form and the perspective corners
// the geometry gives.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/ClosedRange.hpp"
#include "Entities/Common/Geometry.hpp"
#include "Entities/Common/Json.hpp"
#include "Entities/VideoFilter/LUTReference.hpp"
#include "Entities/VideoFilter/RGBColor.hpp"

namespace tarnivox {

struct LUT3D;

struct VideoFilter {
  double sharpness = 0;
  double zoom = 1;
  double offsetX = 0;
  double offsetY = 0;
  double rotation = 0;  // degrees
  double keystoneX = 0;
  double keystoneY = 0;
  bool flipsHorizontally = false;
  bool flipsVertically = false;
  double brightness = 0;
  double contrast = 1;
  double saturation = 1;
  double hue = 0;  // degrees
  double kelvin = 6500;
  double tint = 0;
  double gamma = 1;
  double gainRed = 1;
  double gainGreen = 1;
  double gainBlue = 1;
  double liftRed = 0;
  double liftGreen = 0;
  double liftBlue = 0;
  std::optional<LUTReference> lut;
  double lutMix = 1;
  std::optional<double> whiteNits;

  // What the controls offer; the record itself keeps any value.
  static constexpr ClosedRange<double> sharpnessRange{0, 2};
  static constexpr ClosedRange<double> zoomRange{1, 3};
  static constexpr ClosedRange<double> offsetRange{-0.5, 0.5};
  static constexpr ClosedRange<double> rotationRange{-45, 45};
  static constexpr ClosedRange<double> keystoneRange{-0.4, 0.4};
  static constexpr ClosedRange<double> brightnessRange{-0.5, 0.5};
  static constexpr ClosedRange<double> contrastRange{0.5, 2};
  static constexpr ClosedRange<double> saturationRange{0, 2};
  static constexpr ClosedRange<double> hueRange{-180, 180};
  static constexpr ClosedRange<double> tintRange{-1, 1};
  static constexpr ClosedRange<double> gainRange{0, 2};
  static constexpr ClosedRange<double> liftRange{-0.25, 0.25};

  // The four corners of the warped picture, in a y-up frame with its origin at bottom-left.
  struct Corners {
    Point topLeft;
    Point topRight;
    Point bottomLeft;
    Point bottomRight;
    friend bool operator==(const Corners&, const Corners&) = default;
  };

  friend bool operator==(const VideoFilter&, const VideoFilter&) = default;

  bool hasGeometry() const;
  bool hasGrade() const;
  bool hasSharpening() const;
  bool isIdentity() const;

  Corners corners(double width, double height) const;

  // The colour grade, in single precision.
  RGBColor graded(RGBColor color) const;
  // The factor that brings white down to `whiteNits`; never above 1.
  float whiteGain(std::optional<double> currentNits) const;
  // The colour cube of the grade, the table and the white gain: size³ entries of four
  // native-endian floats (red, green, blue, 1), red varying fastest. `size` must be at least 2.
  // `lut` may be null. Throws std::invalid_argument for a size below 2.
  std::vector<std::uint8_t> cube(const LUT3D* lut, float whiteGain, int size) const;
  // How many entries of a row the bake works on at once: eight where the processor has AVX2,
  // four elsewhere. Both give the same cube to the bit.
  enum class CubeLanes { fastest, four, eight };
  // The same cube baked the way given; `eight` needs eightLanesAvailable() (std::invalid_argument
  // otherwise).
  std::vector<std::uint8_t> cube(const LUT3D* lut, float whiteGain, int size, CubeLanes lanes) const;
  static bool eightLanesAvailable();

  // JSON: every field by name; "lut" and "whiteNits" only when set.
  Json toJson() const;
  // Stored values that would make the colour cube undefined are normalised: a negative
  // `whiteNits` is dropped, a negative `contrast` or `gamma` (an exponent that makes black
  // infinite) becomes 1, and the other grade numbers are limited to ±storedGradeLimit.
  static VideoFilter fromJson(const Json& value);
  // The stored form read leniently: a missing number or flag takes its neutral value, and a
  // "lut" that does not read (a name outside the LUT folder's form) is left out with its reason
  // in `droppedLUT`; anything else unreadable still throws DecodingError.
  static VideoFilter fromStoredJson(const Json& value, std::optional<std::string>& droppedLUT);
  // Far beyond what any control offers, small enough that single-precision grading stays finite.
  static constexpr double storedGradeLimit = 1e6;

 private:
  static VideoFilter decode(const Json& value, std::optional<std::string>* droppedLUT);
};

}  // namespace tarnivox

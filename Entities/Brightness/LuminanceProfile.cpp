/*
 * Converts between a display's brightness level and its luminance. The backend selects the curve,
 * the curve and the peak fix the minimum, and nits() and level() then run the same formula in
 * opposite directions. Matching two displays means taking nits() of one and passing the result to
 * level() of the other. A change to one direction, or to the minimum, has to be made in the others
 * too.
 */
#include "Entities/Brightness/LuminanceProfile.hpp"
#include "Entities/Common/ClosedRange.hpp"

#include <cmath>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "Entities/Brightness/GammaDimming.hpp"
#include "Entities/Common/Hash.hpp"

namespace tarnivox {
namespace {

// The single-precision software-dimming floor widened to double (0.10000000149011612).
double dimmingFloor() {
  static const double value = static_cast<double>(GammaDimming::floor);
  return value;
}

constexpr double inverseGamma = 1.0 / LuminanceProfile::gamma;

// For a 500-nit peak the power curve starts at 500 × 0.1 × 0.1 = 5 nits; for a 300-nit peak the
// linear curve starts at 30.
double minimumNits(double maxNits, const LuminanceProfile::Curve& curve) {
  switch (curve.kind) {
    case LuminanceProfile::Curve::power:
      return maxNits * LuminanceProfile::backlightFloor * LuminanceProfile::backlightFloor;
    case LuminanceProfile::Curve::linear:
      return maxNits * LuminanceProfile::backlightFloor;
    case LuminanceProfile::Curve::gammaDimming:
      // The same formula as nits() at level 0, so both agree on the darkest luminance: about 1.9
      // nits for a peak of 300.
      return std::pow(dimmingFloor(), LuminanceProfile::gamma) * maxNits;
  }
  return 0;
}

// Whether `text` contains `part`, ignoring case under the user's locale.
bool localizedCaseInsensitiveContains(std::string_view text, std::string_view part) {
  const icu::Locale& locale = icu::Locale::getDefault();
  auto haystack = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  auto needle = icu::UnicodeString::fromUTF8(icu::StringPiece(part.data(), static_cast<std::int32_t>(part.size())));
  haystack.toLower(locale);
  needle.toLower(locale);
  return haystack.indexOf(needle) >= 0;
}

}  // namespace

// minNits is initialized before maxNits and curve, so it is computed from the parameters and not
// from the members.
LuminanceProfile::LuminanceProfile(double maxNitsValue, Curve curveValue)
    : minNits(minimumNits(maxNitsValue, curveValue)), maxNits(maxNitsValue), curve(curveValue) {}

std::optional<LuminanceProfile> LuminanceProfile::forBackend(std::optional<BrightnessBackend> backend, double maxNits) {
  if (!backend) return std::nullopt;
  switch (*backend) {
    case BrightnessBackend::hardware: return LuminanceProfile(maxNits, Curve::makePower(perceptualExponent));
    case BrightnessBackend::ddc: return LuminanceProfile(maxNits, Curve::makeLinear());
    case BrightnessBackend::software: return LuminanceProfile(maxNits, Curve::makeGammaDimming());
    case BrightnessBackend::pending: return std::nullopt;
  }
  return std::nullopt;
}

double LuminanceProfile::nits(double level) const {
  const double l = unitLimited(level);
  switch (curve.kind) {
    // With 5 to 500 nits and exponent 2, level 0.5 gives 5 + 495 × 0.25 = 128.75 nits.
    case Curve::power: return minNits + (maxNits - minNits) * std::pow(l, curve.exponent);
    case Curve::linear: return minNits + (maxNits - minNits) * l;
    case Curve::gammaDimming: {
      const double f = dimmingFloor();
      // The level is first mapped to the table multiplier, f at 0 and 1 at 1, and gamma then turns
      // that into a share of the peak.
      return maxNits * std::pow(l * (1 - f) + f, gamma);
    }
  }
  return minNits;
}

double LuminanceProfile::level(double nitsValue) const {
  // Without a span between minimum and maximum every luminance is the lowest level's.
  if (std::isnan(nitsValue) || !(maxNits > minNits)) return 0;
  // Limiting comes before the power: a luminance below the minimum would make the base negative,
  // and a fractional exponent would then give NaN.
  const double n = nitsValue < minNits ? minNits : (nitsValue > maxNits ? maxNits : nitsValue);
  double result = 0;
  switch (curve.kind) {
    // Undoes the power curve: 128.75 nits in a range of 5 to 500 is 0.25 of the span, whose square
    // root is level 0.5.
    case Curve::power: result = std::pow((n - minNits) / (maxNits - minNits), 1 / curve.exponent); break;
    case Curve::linear: result = (n - minNits) / (maxNits - minNits); break;
    case Curve::gammaDimming: {
      const double f = dimmingFloor();
      // Takes the steps of nits() backwards: the root removes the gamma, then the floor is
      // subtracted and the rest stretched to 0...1.
      result = (std::pow(n / maxNits, inverseGamma) - f) / (1 - f);
      break;
    }
  }
  // Rounding in the powers can land slightly outside 0...1.
  return unitLimited(result);
}

LuminanceProfile::Estimate LuminanceProfile::estimatedMaxNits(std::string_view name, bool isBuiltIn) {
  // Tested first, so the name of a built-in panel plays no part.
  if (isBuiltIn) return {500, MaxNitsSource::model};
  if (localizedCaseInsensitiveContains(name, "XREAL")) return {600, MaxNitsSource::model};
  return {defaultMaxNits, MaxNitsSource::fallback};
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::LuminanceProfile>::operator()(const tarnivox::LuminanceProfile& profile) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, profile.minNits, profile.maxNits, static_cast<int>(profile.curve.kind));
  // Equality ignores the exponent of the other kinds, so hashing it for them could give equal
  // profiles different hashes.
  if (profile.curve.kind == tarnivox::LuminanceProfile::Curve::power)
    tarnivox::hashCombineAll(seed, profile.curve.exponent);
  return seed;
}

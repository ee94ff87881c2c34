/*
 * Merges, serializes and hashes display settings field by field, treating absence as a state of
 * its own. One helper pairs up the fields of two values for both merge operations, while the JSON
 * methods and the hash list the fields themselves, so a new field has to be added in each place.
 * Levels have their own helpers because they are floats in memory but doubles in JSON.
 */
#include "Entities/Preset/DisplaySettings.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "Entities/Common/Hash.hpp"

namespace tarnivox {
namespace {

// The members of a DisplaySettings, in their order, for the operations that go field by field.
template <class F>
void forEachField(DisplaySettings& a, const DisplaySettings& b, F&& f) {
  f(a.mode, b.mode);
  f(a.brightness, b.brightness);
  f(a.hiDPI, b.hiDPI);
  f(a.xdrBoost, b.xdrBoost);
  f(a.blackout, b.blackout);
  f(a.referenceMode, b.referenceMode);
  f(a.studio, b.studio);
}

// A 32-bit level written with the fewest digits that read back as the same float (0.4, not
// 0.4000000059604645). JSON has no form for infinities or NaN: such a level is left out.
void putLevel(Json& object, const char* key, const std::optional<float>& level) {
  if (!level || !std::isfinite(*level)) return;
  char text[32];
  // `to_chars` writes no terminator, and `strtod` needs one. Going through text yields the double
  // nearest to the short decimal instead of the widened float.
  const auto result = std::to_chars(text, text + sizeof text, *level);
  *result.ptr = '\0';
  object[key] = std::strtod(text, nullptr);
}

std::optional<float> level(const Json& object, const char* key) {
  const auto value = json::optional<double>(object, key);
  if (!value) return std::nullopt;
  // The range is checked before the cast, because converting a double beyond float's range is
  // undefined: 1e39 is refused, while 1e-50 passes and becomes 0.
  if (std::fabs(*value) > static_cast<double>(std::numeric_limits<float>::max()))
    throw DecodingError("\"" + std::string(key) + "\": Parsed JSON number does not fit in Float.");
  return static_cast<float>(*value);
}

}  // namespace

DisplaySettings DisplaySettings::values(const DisplaySettings& other) const {
  DisplaySettings out = *this;
  // Tests presence, not truth, so `false` and 0 count as set. {brightness 0.4} against {hiDPI
  // true} gives an empty value, as `other` has no brightness.
  forEachField(out, other, [](auto& mine, const auto& theirs) {
    if (mine) mine = theirs;
  });
  return out;
}

DisplaySettings DisplaySettings::overlaid(const DisplaySettings& other) const {
  DisplaySettings out = *this;
  // Fills gaps only: {brightness 0.4} over {brightness 0.8, hiDPI true} gives brightness 0.4 and
  // hiDPI true.
  forEachField(out, other, [](auto& mine, const auto& theirs) {
    if (!mine) mine = theirs;
  });
  return out;
}

Json DisplaySettings::toJson() const {
  Json out = Json::object();
  json::putOptional(out, "mode", mode);
  putLevel(out, "brightness", brightness);
  json::putOptional(out, "hiDPI", hiDPI);
  putLevel(out, "xdrBoost", xdrBoost);
  json::putOptional(out, "blackout", blackout);
  json::putOptional(out, "referenceMode", referenceMode);
  json::putOptional(out, "studio", studio);
  return out;
}

DisplaySettings DisplaySettings::fromJson(const Json& value) {
  json::requireObject(value, "DisplaySettings");
  DisplaySettings out;
  out.mode = json::optional<SavedMode>(value, "mode");
  out.brightness = level(value, "brightness");
  out.hiDPI = json::optional<bool>(value, "hiDPI");
  out.xdrBoost = level(value, "xdrBoost");
  out.blackout = json::optional<bool>(value, "blackout");
  out.referenceMode = json::optional<std::int64_t>(value, "referenceMode");
  out.studio = json::optional<bool>(value, "studio");
  return out;
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::DisplaySettings>::operator()(const tarnivox::DisplaySettings& s) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, s.mode, s.brightness, s.hiDPI, s.xdrBoost, s.blackout, s.referenceMode, s.studio);
  return seed;
}

/*
 * Decodes the "nightShift" and "trueTone" objects. Each starts from a default-constructed struct
 * and overwrites only the members the object gives, so the defaults stay in the header. The first
 * bad member throws, and no partly filled struct reaches the caller.
 */
#include "System/CoreBrightness/CoreBrightnessDesk.hpp"

#include <string>
#include <vector>

namespace tarnivox {

namespace {

template <class T>
void read(const Json& object, std::string_view key, T& field) {
  if (const auto value = json::optional<T>(object, key)) field = *value;
}

// [hour, minute], a time of day.
void readTime(const Json& object, std::string_view key, std::int32_t& hour, std::int32_t& minute) {
  const auto time = json::optional<std::vector<std::int32_t>>(object, key);
  if (!time) return;
  // The size is tested first because the index operations after it are unchecked. [24, 0] is
  // rejected; [23, 59] is the latest time allowed.
  if (time->size() != 2 || (*time)[0] < 0 || (*time)[0] > 23 || (*time)[1] < 0 || (*time)[1] > 59)
    throw DecodingError("\"" + std::string(key) + "\" must be [hour, minute]");
  hour = (*time)[0];
  minute = (*time)[1];
}

}  // namespace

CoreBrightnessDesk::NightShift CoreBrightnessDesk::NightShift::fromJson(const Json& value) {
  json::requireObject(value, "nightShift");
  NightShift night;
  read(value, "enabled", night.enabled);
  read(value, "mode", night.mode);
  readTime(value, "start", night.startHour, night.startMinute);
  readTime(value, "end", night.endHour, night.endMinute);
  // Decoded as double so that the range is checked before narrowing to float; the negated test
  // also rejects NaN.
  if (const auto strength = json::optional<double>(value, "strength")) {
    if (!(*strength >= 0 && *strength <= 1)) throw DecodingError("\"strength\" must lie in 0...1");
    night.strength = static_cast<float>(*strength);
  }
  read(value, "unreadable", night.unreadable);
  read(value, "strengthUnreadable", night.strengthUnreadable);
  read(value, "refuses", night.refuses);
  return night;
}

CoreBrightnessDesk::TrueTone CoreBrightnessDesk::TrueTone::fromJson(const Json& value) {
  json::requireObject(value, "trueTone");
  TrueTone tone;
  read(value, "supported", tone.supported);
  read(value, "available", tone.available);
  read(value, "enabled", tone.enabled);
  read(value, "refuses", tone.refuses);
  return tone;
}

}  // namespace tarnivox

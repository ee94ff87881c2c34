/*
 * Splits stored records into usable adjustments and raw leftovers, and merges both again for
 * writing.
 */
#include "Entities/ColorAdjust/StoredColorAdjustments.hpp"

namespace tarnivox {

StoredColorAdjustments StoredColorAdjustments::fromJson(const Json& value) {
  StoredColorAdjustments stored;
  if (!value.is_object()) return stored;
  for (const auto& [key, record] : value.items()) {
    try {
      const auto adjustment = ColorAdjustment::fromJson(record);
      // A neutral record does not go to `unreadable` either, so the next write no longer contains
      // it.
      if (!adjustment.isIdentity()) stored.adjustments[key] = adjustment;
    } catch (const DecodingError&) {
      stored.unreadable[key] = record;
    }
  }
  return stored;
}

Json StoredColorAdjustments::toJson() const {
  Json object = unreadable;
  for (const auto& [key, adjustment] : adjustments) object[key] = adjustment.toJson();
  return object;
}

}  // namespace tarnivox

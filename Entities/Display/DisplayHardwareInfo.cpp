/*
 * Joins the EDID with separately given values when the object is built. If the bytes parse, the
 * EDID decides, and only the product name and week fall back to the given values. If not, the
 * given values are taken as they are and no bytes are kept.
 */
#include "Entities/Display/DisplayHardwareInfo.hpp"

#include <utility>

namespace tarnivox {

DisplayHardwareInfo::DisplayHardwareInfo(std::optional<std::vector<std::uint8_t>> bytes,
                                         std::optional<std::string> givenProductName,
                                         std::optional<std::string> givenManufacturerID,
                                         std::optional<std::string> givenSerial, std::optional<std::int64_t> givenWeek,
                                         std::optional<std::int64_t> givenYear) {
  if (bytes) edid = EDID::parse(*bytes);
  if (!edid) {
    productName = std::move(givenProductName);
    manufacturerID = std::move(givenManufacturerID);
    serial = std::move(givenSerial);
    week = givenWeek;
    year = givenYear;
    return;
  }
  // Reached only after a successful parse, which keeps the rule that bytes never appear without a
  // parsed edid.
  edidBytes = std::move(bytes);
  productName = edid->name ? edid->name : std::move(givenProductName);
  manufacturerID = edid->manufacturerID;
  // The serial text is preferred to the number. A number of 0 counts as no serial, so the field
  // stays empty.
  if (edid->serialText) {
    serial = edid->serialText;
  } else if (edid->serialNumber != 0) {
    serial = std::to_string(edid->serialNumber);
  }
  week = edid->week ? edid->week : givenWeek;
  year = edid->year;
}

bool DisplayHardwareInfo::isEmpty() const { return !edid && !productName && !manufacturerID && !serial && !year; }

}  // namespace tarnivox

/*
 * Reads loosely typed registry properties so that a missing key or a wrong type comes back as
 * nothing and not as an exception. The name from parentPort ties together the entries that belong
 * to one port, while matches ties a framebuffer's attributes to a display, using the same number
 * reader.
 */
#include "Platform/Display/IORegistry.hpp"

#include <cmath>

namespace tarnivox::IORegistry {

std::optional<std::string> parentPort(const RegistryPlane::Entry& entry) {
  const auto parent = RegistryPlane::parent(entry);
  if (!parent) return std::nullopt;
  const std::string name = RegistryPlane::name(*parent);
  std::size_t start = 0;
  while (start < name.size()) {
    // Without a further colon the piece ends at the end of the name. Empty pieces are skipped:
    // ":a:b" gives end 0, then start 1 and the piece "a".
    const std::size_t end = std::min(name.find(':', start), name.size());
    if (end > start) return name.substr(start, end - start);
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<Json> productAttributes(const RegistryPlane::Entry& framebuffer) {
  const auto attributes = RegistryPlane::property(framebuffer, "DisplayAttributes");
  if (!attributes || !attributes->is_object()) return std::nullopt;
  const auto it = attributes->find("ProductAttributes");
  if (it == attributes->end() || !it->is_object()) return std::nullopt;
  return *it;
}

std::optional<std::int64_t> integer(const Json& dictionary, std::string_view key) {
  if (!dictionary.is_object()) return std::nullopt;
  const auto it = dictionary.find(key);
  if (it == dictionary.end() || !it->is_number()) return std::nullopt;
  if (it->is_number_float()) {
    const double value = it->get<double>();
    // Infinity and NaN have no integer value, so they count as absent. Fractions are cut toward
    // zero: 59.9 gives 59.
    if (!std::isfinite(value)) return std::nullopt;
    return static_cast<std::int64_t>(value);
  }
  if (it->is_number_unsigned()) return static_cast<std::int64_t>(it->get<std::uint64_t>());
  return it->get<std::int64_t>();
}

std::optional<std::string> text(const Json& dictionary, std::string_view key) {
  if (!dictionary.is_object()) return std::nullopt;
  const auto it = dictionary.find(key);
  if (it == dictionary.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool matches(const Json& attributes, DisplayID display, const DisplayServer& server) {
  const auto vendor = integer(attributes, "LegacyManufacturerID");
  const auto product = integer(attributes, "ProductID");
  if (!vendor || !product) return false;
  // A missing serial becomes 0 and so agrees with any display serial. The cast brings the value to
  // the 32 bits the server reports.
  const auto serial = static_cast<std::uint32_t>(integer(attributes, "SerialNumber").value_or(0));
  const std::uint32_t displaySerial = server.serialNumber(display);
  return static_cast<std::uint32_t>(*vendor) == server.vendorNumber(display) &&
         static_cast<std::uint32_t>(*product) == server.modelNumber(display) &&
         (serial == 0 || displaySerial == 0 || serial == displaySerial);
}

}  // namespace tarnivox::IORegistry

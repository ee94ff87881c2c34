/*
 * Reads a property value leniently as a wanted type and converts it to tagged JSON and back. The
 * readings probe the variant one alternative at a time and give nothing when no probe matches. The
 * JSON pair recurses through arrays and dictionaries, so a tag is written and recognised at any
 * depth.
 */
#include "Entities/Common/PropertyValue.hpp"

#include <cmath>

namespace tarnivox {

std::optional<bool> PropertyValue::asBool() const {
  if (const auto* b = get<bool>()) return *b;
  if (const auto* i = get<std::int64_t>()) return *i != 0;
  // NaN compares unequal to zero, so it reads as true.
  if (const auto* d = get<double>()) return *d != 0.0;
  return std::nullopt;
}

std::optional<std::int64_t> PropertyValue::asInteger() const {
  if (const auto* i = get<std::int64_t>()) return *i;
  if (const auto* d = get<double>()) {
    // The limit lies just under 2^63 (about 9.223e18), because casting a double outside the 64-bit
    // range is undefined. The cast drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2.
    if (std::isfinite(*d) && std::fabs(*d) < 9.2e18) return static_cast<std::int64_t>(*d);
    return std::nullopt;
  }
  if (const auto* b = get<bool>()) return *b ? 1 : 0;
  return std::nullopt;
}

std::optional<double> PropertyValue::asDouble() const {
  if (const auto* d = get<double>()) return *d;
  // Integers beyond 2^53 in magnitude may be rounded here, as a double cannot hold each of them
  // exactly.
  if (const auto* i = get<std::int64_t>()) return static_cast<double>(*i);
  if (const auto* b = get<bool>()) return *b ? 1.0 : 0.0;
  return std::nullopt;
}

std::optional<std::string> PropertyValue::asString() const {
  if (const auto* s = get<std::string>()) return *s;
  return std::nullopt;
}

std::optional<Bytes> PropertyValue::asBytes() const {
  if (const auto* b = get<Bytes>()) return *b;
  return std::nullopt;
}

Json toTaggedJson(const PropertyValue& value) {
  return std::visit(
      [](const auto& v) -> Json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Bytes>) {
          return Json{{"$data", base64Encode(v)}};
        } else if constexpr (std::is_same_v<T, Date>) {
          return Json{{"$date", secondsSince1970(v)}};
        } else if constexpr (std::is_same_v<T, PropertyArray>) {
          // Starts as an explicit array so that an empty one is written as [] and not as null,
          // which would read back as nothing.
          Json out = Json::array();
          for (const auto& element : v) out.push_back(toTaggedJson(element));
          return out;
        } else if constexpr (std::is_same_v<T, PropertyDictionary>) {
          Json out = Json::object();
          for (const auto& [key, element] : v) out[key] = toTaggedJson(element);
          return out;
        } else if constexpr (std::is_same_v<T, double>) {
          // JSON has no infinities or NaN; such a real cannot be written and becomes 0.
          return std::isfinite(v) ? Json(v) : Json(0.0);
        } else {
          return Json(v);
        }
      },
      value.storage());
}

std::optional<PropertyValue> fromTaggedJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean: return PropertyValue(value.get<bool>());
    case Json::value_t::number_integer: return PropertyValue(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      const auto u = value.get<std::uint64_t>();
      // An unsigned number too large for the signed type is kept as a real, at the cost of its
      // lowest digits; 9223372036854775808 is the first to take this path.
      if (u > static_cast<std::uint64_t>(INT64_MAX)) return PropertyValue(static_cast<double>(u));
      return PropertyValue(static_cast<std::int64_t>(u));
    }
    case Json::value_t::number_float: return PropertyValue(value.get<double>());
    case Json::value_t::string: return PropertyValue(value.get<std::string>());
    case Json::value_t::array: {
      PropertyArray out;
      // Dropped elements leave no gap, so later ones move up: [1, null, 2] becomes a two-element
      // array.
      for (const auto& element : value)
        if (auto converted = fromTaggedJson(element)) out.push_back(std::move(*converted));
      return PropertyValue(std::move(out));
    }
    case Json::value_t::object: {
      // A tag counts only when it is the sole member. Text that is not valid base64, or a tag of
      // the wrong type, falls through and stays an ordinary one-entry dictionary.
      if (value.size() == 1) {
        if (const auto data = value.find("$data"); data != value.end() && data->is_string()) {
          if (auto bytes = base64Decode(data->get<std::string>())) return PropertyValue(std::move(*bytes));
        }
        if (const auto date = value.find("$date"); date != value.end() && date->is_number()) {
          return PropertyValue(dateFromSecondsSince1970(date->get<double>()));
        }
      }
      PropertyDictionary out;
      for (const auto& [key, element] : value.items())
        if (auto converted = fromTaggedJson(element)) out.emplace(key, std::move(*converted));
      return PropertyValue(std::move(out));
    }
    default: return std::nullopt;
  }
}

}  // namespace tarnivox

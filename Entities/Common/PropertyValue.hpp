#pragma once
// A value of the property-list kinds that the settings store and the settings file carry:
// string, integer, real, Boolean, bytes, date, array and dictionary.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Entities/Common/Base64.hpp"
#include "Entities/Common/Date.hpp"
#include "Entities/Common/Json.hpp"

namespace tarnivox {

class PropertyValue;
using PropertyArray = std::vector<PropertyValue>;
using PropertyDictionary = std::map<std::string, PropertyValue>;

class PropertyValue {
 public:
  using Storage = std::variant<std::string, std::int64_t, double, bool, Bytes, Date, PropertyArray, PropertyDictionary>;

  PropertyValue() : storage_(std::string()) {}
  PropertyValue(std::string value) : storage_(std::move(value)) {}
  PropertyValue(const char* value) : storage_(std::string(value)) {}
  PropertyValue(std::int64_t value) : storage_(value) {}
  PropertyValue(int value) : storage_(static_cast<std::int64_t>(value)) {}
  PropertyValue(double value) : storage_(value) {}
  PropertyValue(bool value) : storage_(value) {}
  PropertyValue(Bytes value) : storage_(std::move(value)) {}
  PropertyValue(Date value) : storage_(value) {}
  PropertyValue(PropertyArray value) : storage_(std::move(value)) {}
  PropertyValue(PropertyDictionary value) : storage_(std::move(value)) {}

  const Storage& storage() const { return storage_; }

  template <class T>
  bool is() const { return std::holds_alternative<T>(storage_); }
  template <class T>
  const T* get() const { return std::get_if<T>(&storage_); }

  // Lenient typed readings, as a settings reader wants them: a Boolean reads from a Boolean
  // or a number, a number from either number kind; anything else gives nothing.
  std::optional<bool> asBool() const;
  std::optional<std::int64_t> asInteger() const;
  std::optional<double> asDouble() const;
  std::optional<std::string> asString() const;
  std::optional<Bytes> asBytes() const;

  friend bool operator==(const PropertyValue&, const PropertyValue&) = default;

 private:
  Storage storage_;
};

// JSON form with tagged kinds: bytes as {"$data": base64}, dates as {"$date": seconds since 1970}.
Json toTaggedJson(const PropertyValue& value);
// Reads the tagged form back. A one-member {"$data": valid base64} becomes bytes, a one-member
// {"$date": number} a date, recursively. null, and anything that is no property-list value,
// gives nothing; inside arrays and dictionaries such members are dropped.
std::optional<PropertyValue> fromTaggedJson(const Json& value);

}  // namespace tarnivox

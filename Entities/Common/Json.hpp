#pragma once
// Reading and writing persisted JSON records, the same way for every record:
// - an absent member and a null member both read as an absent optional;
// - unknown members are ignored;
// - a missing required member, a value of the wrong JSON type or a malformed nested record
//   throws DecodingError and makes the whole record unreadable;
// - an enumeration with payloads is an object with exactly one member named after its case;
// - lists that must survive a bad element are read element by element (decodeEach).
//
// A record type plugs in with a member `nlohmann::json toJson() const` and a static
// `T fromJson(const nlohmann::json&)`; json::encode / json::decode then handle it inside
// optionals, vectors and sets.

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarnivox {

using Json = nlohmann::json;

// A record could not be read; what() says why in English.
class DecodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace json {

// The description of a failed enumeration-with-payloads read, exactly.
inline constexpr std::string_view kInvalidCaseCount = "Invalid number of keys found, expected one.";

template <class T>
concept JsonRecord = requires(const T& value, const Json& j) {
  { value.toJson() } -> std::convertible_to<Json>;
  { T::fromJson(j) } -> std::same_as<T>;
};

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsSet : std::false_type {};
template <class T, class C, class A> struct IsSet<std::set<T, C, A>> : std::true_type {};
template <class T> struct IsStringMap : std::false_type {};
template <class T, class C, class A> struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};

std::string_view typeName(const Json& value);
[[noreturn]] void throwTypeMismatch(std::string_view expected, const Json& value);

// Strict decoding: a Boolean is never a number, a fractional number never an integer.
template <class T>
T decode(const Json& value) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean()) throwTypeMismatch("Bool", value);
    return value.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (value.is_number_integer()) {
      if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) throwTypeMismatch("an integer in range", value);
        return static_cast<T>(v);
      }
      const auto v = value.get<std::int64_t>();
      if constexpr (std::is_unsigned_v<T>) {
        if (v < 0 || static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
          throwTypeMismatch("an unsigned integer in range", value);
      } else {
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
          throwTypeMismatch("an integer in range", value);
      }
      return static_cast<T>(v);
    }
    if (value.is_number_float()) {
      const double d = value.get<double>();
      // A whole number written with a fraction (1.0) still reads as an integer.
      if (std::isfinite(d) && std::trunc(d) == d && d >= static_cast<double>(std::numeric_limits<T>::min()) &&
          d < static_cast<double>(std::numeric_limits<T>::max()))
        return static_cast<T>(d);
    }
    throwTypeMismatch("an integer", value);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!value.is_number()) throwTypeMismatch("a number", value);
    return static_cast<T>(value.get<double>());
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!value.is_string()) throwTypeMismatch("String", value);
    return value.get<std::string>();
  } else if constexpr (std::is_same_v<T, Json>) {
    return value;
  } else if constexpr (IsOptional<T>::value) {
    if (value.is_null()) return std::nullopt;
    return decode<typename T::value_type>(value);
  } else if constexpr (IsVector<T>::value) {
    if (!value.is_array()) throwTypeMismatch("Array", value);
    T out;
    out.reserve(value.size());
    for (const auto& element : value) out.push_back(decode<typename T::value_type>(element));
    return out;
  } else if constexpr (IsSet<T>::value) {
    if (!value.is_array()) throwTypeMismatch("Array", value);
    T out;
    for (const auto& element : value) out.insert(decode<typename T::value_type>(element));
    return out;
  } else if constexpr (IsStringMap<T>::value) {
    if (!value.is_object()) throwTypeMismatch("Dictionary", value);
    T out;
    for (const auto& [key, element] : value.items()) out.emplace(key, decode<typename T::mapped_type>(element));
    return out;
  } else if constexpr (JsonRecord<T>) {
    return T::fromJson(value);
  } else {
    static_assert(sizeof(T) == 0, "json::decode: type has no JSON form");
  }
}

template <class T>
Json encode(const T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string> ||
                std::is_same_v<T, Json>) {
    return Json(value);
  } else if constexpr (IsOptional<T>::value) {
    return value ? encode(*value) : Json(nullptr);
  } else if constexpr (IsVector<T>::value || IsSet<T>::value) {
    Json out = Json::array();
    for (const auto& element : value) out.push_back(encode(element));
    return out;
  } else if constexpr (IsStringMap<T>::value) {
    Json out = Json::object();
    for (const auto& [key, element] : value) out[key] = encode(element);
    return out;
  } else if constexpr (JsonRecord<T>) {
    return value.toJson();
  } else {
    static_assert(sizeof(T) == 0, "json::encode: type has no JSON form");
  }
}

// Throws unless `value` is an object; `what` names the record in the message.
void requireObject(const Json& value, std::string_view what);

// A required member: missing or null throws.
template <class T>
T required(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) throw DecodingError("Missing value for key \"" + std::string(key) + "\"");
  try {
    return decode<T>(*it);
  } catch (const DecodingError& error) {
    throw DecodingError("\"" + std::string(key) + "\": " + error.what());
  }
}

// An optional member: absent or null reads as nothing; a value of the wrong type throws.
template <class T>
std::optional<T> optional(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  try {
    return decode<T>(*it);
  } catch (const DecodingError& error) {
    throw DecodingError("\"" + std::string(key) + "\": " + error.what());
  }
}

// Writes `key` only when the value is present.
template <class T>
void putOptional(Json& object, std::string_view key, const std::optional<T>& value) {
  if (value) object[std::string(key)] = encode(*value);
}

// Enumerations with payloads. `payload` refers into the object passed to decodeCase.
struct Case {
  std::string_view name;
  const Json& payload;
};
// Finds the one member of `object` that names a case; members naming no case are ignored.
Case decodeCase(const Json& object, std::span<const std::string_view> caseNames);
Json encodeCase(std::string_view name, Json payload = Json::object());

// String-valued enumerations: a table of (value, text) pairs.
template <class E, std::size_t N>
using StringTable = std::array<std::pair<E, std::string_view>, N>;

template <class E, std::size_t N>
std::optional<E> enumFromString(const StringTable<E, N>& table, std::string_view text) {
  for (const auto& [value, name] : table)
    if (name == text) return value;
  return std::nullopt;
}

template <class E, std::size_t N>
std::string_view enumToString(const StringTable<E, N>& table, E value) {
  for (const auto& [candidate, name] : table)
    if (candidate == value) return name;
  return {};
}

template <class E, std::size_t N>
E decodeEnum(const StringTable<E, N>& table, const Json& value) {
  const auto text = decode<std::string>(value);
  if (const auto found = enumFromString(table, text)) return *found;
  throw DecodingError("Cannot initialize from invalid String value " + text);
}

// Lenient list reading: each element on its own, unreadable ones skipped.
// `skipped` (optional) counts what was dropped. A non-array gives an empty list.
template <class T, class Decoder>
std::vector<T> decodeEach(const Json& array, Decoder&& decodeOne, std::size_t* skipped = nullptr) {
  std::vector<T> out;
  if (!array.is_array()) {
    if (skipped) *skipped = array.is_null() ? 0 : 1;
    return out;
  }
  std::size_t dropped = 0;
  for (const auto& element : array) {
    try {
      out.push_back(decodeOne(element));
    } catch (const DecodingError&) {
      ++dropped;
    }
  }
  if (skipped) *skipped = dropped;
  return out;
}

template <class T>
std::vector<T> decodeEach(const Json& array, std::size_t* skipped = nullptr) {
  return decodeEach<T>(array, [](const Json& element) { return decode<T>(element); }, skipped);
}

// Parses text; malformed text throws DecodingError instead of nlohmann's exception.
Json parse(std::string_view text);
// The same for text from outside: arrays and objects nested deeper than `maxDepth` throw
// DecodingError before anything is built, so that the recursive walks that follow
// (copying, writing, converting) stay within the stack.
Json parse(std::string_view text, std::size_t maxDepth);

}  // namespace json
}  // namespace tarnivox

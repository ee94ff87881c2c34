/*
 * Backs the record decoding templates with the parts that need no template: error wording,
 * enumeration objects and text parsing. Bad input surfaces as DecodingError, so callers have one
 * type to catch.
 */
#include "Entities/Common/Json.hpp"

namespace tarnivox::json {

std::string_view typeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "Bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "String";
    case Json::value_t::array: return "Array";
    case Json::value_t::object: return "Dictionary";
    default: return "an unknown value";
  }
}

void throwTypeMismatch(std::string_view expected, const Json& value) {
  throw DecodingError("Expected " + std::string(expected) + " but found " + std::string(typeName(value)) + " instead.");
}

void requireObject(const Json& value, std::string_view what) {
  if (!value.is_object())
    throw DecodingError(std::string(what) + ": expected Dictionary but found " + std::string(typeName(value)) + " instead.");
}

// Counts the members that name a case; none or several throw, so `payload` is set by the time it
// is dereferenced. With cases "a" and "b", {"a": 1, "x": 2} gives "a" with payload 1. The result's
// name views the text behind `caseNames`, which must outlive it just as `object` must.
Case decodeCase(const Json& object, std::span<const std::string_view> caseNames) {
  requireObject(object, "enumeration");
  const Json* payload = nullptr;
  std::string_view name;
  std::size_t matches = 0;
  for (const auto& candidate : caseNames) {
    const auto it = object.find(candidate);
    if (it == object.end()) continue;
    ++matches;
    name = candidate;
    payload = &*it;
  }
  if (matches != 1) throw DecodingError(std::string(kInvalidCaseCount));
  return Case{name, *payload};
}

Json encodeCase(std::string_view name, Json payload) {
  Json out = Json::object();
  out[std::string(name)] = std::move(payload);
  return out;
}

Json parse(std::string_view text) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& error) {
    throw DecodingError(std::string("The given data was not valid JSON. ") + error.what());
  }
}

// A flat scan in front of the real parser. Brackets inside strings don't count, and a backslash
// shields the next character, so an escaped quote doesn't end the string. With `maxDepth` 2, [[1]]
// passes and [[[1]]] throws at the third bracket. Stray closing brackets are left for the parser
// to reject.
Json parse(std::string_view text, std::size_t maxDepth) {
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth)
        throw DecodingError("The given data was not valid JSON. It is nested more than " + std::to_string(maxDepth) +
                            " levels deep.");
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return parse(text);
}

}  // namespace tarnivox::json

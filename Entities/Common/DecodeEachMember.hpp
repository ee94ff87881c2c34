#pragma once
// Lenient dictionary reading for stored records keyed by text: each member on its own, an
// unreadable one skipped (its key listed in `skipped` when given) and the others kept. Anything
// but an object gives an empty map.

#include <map>
#include <string>
#include <vector>

#include "Entities/Common/Json.hpp"

namespace tarnivox::json {

template <class Record>
std::map<std::string, Record> decodeEachMember(const Json& object, std::vector<std::string>* skipped = nullptr) {
  std::map<std::string, Record> records;
  if (!object.is_object()) return records;
  for (const auto& [key, value] : object.items()) {
    try {
      records.emplace(key, Record::fromJson(value));
    } catch (const DecodingError&) {
      if (skipped) skipped->push_back(key);
    }
  }
  return records;
}

}  // namespace tarnivox::json

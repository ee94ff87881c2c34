#pragma once
// Lists of records read one element at a time, where an element that cannot be read is kept as
// it was and written back at its old index, so that data from a newer version loses nothing when
// this version writes the list again.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "Entities/Common/Json.hpp"

namespace tarnivox {

// An element that could not be read, with its index in its array.
struct KeptElement {
  std::size_t position = 0;
  Json element;
  friend bool operator==(const KeptElement&, const KeptElement&) = default;
};

namespace json {

// Reads each element of `array` with T::fromJson: readable ones go to `values`, the others to
// `kept`, with one error each in `skipped`, its text led by `name` and the index ("hotkeys[2]: …").
template <class T>
void readKeeping(const Json& array, const std::string& name, std::vector<T>& values, std::vector<KeptElement>& kept,
                 std::vector<DecodingError>& skipped) {
  if (!array.is_array()) throwTypeMismatch("Array", array);
  for (std::size_t i = 0; i < array.size(); ++i) {
    const Json& element = array[i];
    try {
      values.push_back(T::fromJson(element));
    } catch (const DecodingError& error) {
      skipped.emplace_back(name + "[" + std::to_string(i) + "]: " + error.what());
      kept.push_back({i, element});
    }
  }
}

// The array of `values` with the kept elements back at their old index as far as the list
// around them allows, the rest at the end.
template <class T>
Json mergeKept(const std::vector<T>& values, std::vector<KeptElement> kept) {
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
  Json out = Json::array();
  auto value = values.begin();
  auto next = kept.begin();
  while (value != values.end() || next != kept.end()) {
    if (next != kept.end() && (next->position <= out.size() || value == values.end()))
      out.push_back((next++)->element);
    else
      out.push_back((value++)->toJson());
  }
  return out;
}

}  // namespace json
}  // namespace tarnivox

/*
 * Turns raw property values into typed settings and provides the in-memory store. The typed
 * readers go through the virtual value(), so a derived store supplies only raw access, and the
 * JSON pair builds on byte values. In the memory store, a write that changes something updates the
 * map, calls didChange and then emits valueChanged.
 */
#include "Entities/Services/Settings/SettingsStore.hpp"

#include <cmath>

#include "Entities/Common/Logger.hpp"

namespace tarnivox {

bool SettingsStore::boolValue(std::string_view key, bool fallback) const {
  const auto v = value(key);
  return v ? v->asBool().value_or(fallback) : fallback;
}

std::int64_t SettingsStore::integerValue(std::string_view key, std::int64_t fallback) const {
  const auto v = value(key);
  if (!v) return fallback;
  // A real holds an integer only when it is a whole number: 8080.0 reads as 8080, 8080.5 as none.
  if (const auto* real = v->get<double>(); real && std::trunc(*real) != *real) return fallback;
  return v->asInteger().value_or(fallback);
}

double SettingsStore::doubleValue(std::string_view key, double fallback) const {
  const auto v = value(key);
  return v ? v->asDouble().value_or(fallback) : fallback;
}

std::string SettingsStore::stringValue(std::string_view key, std::string fallback) const {
  const auto v = value(key);
  if (!v) return fallback;
  auto s = v->asString();
  return s ? std::move(*s) : std::move(fallback);
}

std::optional<Bytes> SettingsStore::data(std::string_view key) const {
  const auto v = value(key);
  return v ? v->asBytes() : std::nullopt;
}

std::optional<Json> SettingsStore::jsonData(std::string_view key) const {
  const auto bytes = data(key);
  if (!bytes) return std::nullopt;
  try {
    return json::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), maximumJSONDepth);
  } catch (const DecodingError& error) {
    // emplace() yields true in `second` only for a key not yet in the set, so repeated reads of
    // the same bad data do not repeat the error.
    if (unreadableJSON_.emplace(key).second)
      Logger("Settings").error("The stored setting {} does not read and is left as it is: {}", key, error.what());
    return std::nullopt;
  }
}

void SettingsStore::setJsonData(std::string_view key, const Json& value) {
  const std::string text = value.dump();
  setValue(key, PropertyValue(Bytes(text.begin(), text.end())));
}

MemorySettingsStore::MemorySettingsStore(PropertyDictionary initial, QObject* parent)
    : SettingsStore(parent), values_(std::move(initial)) {}

std::optional<PropertyValue> MemorySettingsStore::value(std::string_view key) const {
  const auto it = values_.find(std::string(key));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void MemorySettingsStore::setValue(std::string_view key, PropertyValue value) {
  std::string k(key);
  const auto it = values_.find(k);
  // An equal value returns before didChange as well as before the signal; a key not yet present
  // counts as a change whatever its value.
  if (it != values_.end() && it->second == value) return;
  values_[k] = std::move(value);
  // The hook runs before the signal, so a derived store has handled the change by the time
  // listeners react.
  didChange(k);
  emit valueChanged(QString::fromStdString(k));
}

void MemorySettingsStore::remove(std::string_view key) {
  // `key` may view text that disappears with the erased entry, so the copy carries the name to the
  // two calls below.
  std::string k(key);
  if (values_.erase(k) == 0) return;
  didChange(k);
  emit valueChanged(QString::fromStdString(k));
}

}  // namespace tarnivox

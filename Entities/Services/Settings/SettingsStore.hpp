#pragma once
// The application's settings ("user defaults"): flat keys holding property-list values.
// Every change emits valueChanged(key) once; setting a key to the value it already holds
// emits nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <QObject>
#include <QString>

#include "Entities/Common/Json.hpp"
#include "Entities/Common/PropertyValue.hpp"

namespace tarnivox {

class SettingsStore : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual std::optional<PropertyValue> value(std::string_view key) const = 0;
  virtual void setValue(std::string_view key, PropertyValue value) = 0;
  virtual void remove(std::string_view key) = 0;
  // Every key and value, for the settings export.
  virtual PropertyDictionary dictionary() const = 0;

  bool contains(std::string_view key) const { return value(key).has_value(); }

  // Typed readings; a missing key or a value of another kind (for an integer, a real not whole) gives the fallback.
  bool boolValue(std::string_view key, bool fallback = false) const;
  std::int64_t integerValue(std::string_view key, std::int64_t fallback = 0) const;
  double doubleValue(std::string_view key, double fallback = 0) const;
  std::string stringValue(std::string_view key, std::string fallback = {}) const;
  std::optional<Bytes> data(std::string_view key) const;

  // Structured settings are stored as JSON text in a data value, nested at most this deep.
  static constexpr std::size_t maximumJSONDepth = 128;

  // Nothing when the key is missing, holds no data or the data is not JSON (or nested deeper
  // than `maximumJSONDepth`); the first time a key's data does not read, that is logged. The
  // stored value is left as it is.
  std::optional<Json> jsonData(std::string_view key) const;
  void setJsonData(std::string_view key, const Json& value);

  // Calls `action` whenever `key` changes; the connection ends with `context`.
  template <class Action>
  QMetaObject::Connection observe(std::string_view key, QObject* context, Action action) {
    return connect(this, &SettingsStore::valueChanged, context,
                   [wanted = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                    action = std::move(action)](const QString& changed) {
                     if (changed == wanted) action();
                   });
  }

 signals:
  void valueChanged(const QString& key);

 private:
  // Keys whose data was found unreadable, so that each is logged once.
  mutable std::set<std::string, std::less<>> unreadableJSON_;
};

// Settings held in memory only: the test double, and the base of the file-backed store.
class MemorySettingsStore : public SettingsStore {
  Q_OBJECT

 public:
  using SettingsStore::SettingsStore;
  explicit MemorySettingsStore(PropertyDictionary initial, QObject* parent = nullptr);

  std::optional<PropertyValue> value(std::string_view key) const override;
  void setValue(std::string_view key, PropertyValue value) override;
  void remove(std::string_view key) override;
  PropertyDictionary dictionary() const override { return values_; }

 protected:
  // Called after every real change; the file-backed store schedules its write here.
  virtual void didChange(const std::string& /*key*/) {}
  // Replaces the contents without notifying (loading).
  void resetValues(PropertyDictionary values) { values_ = std::move(values); }

 private:
  PropertyDictionary values_;
};

}  // namespace tarnivox

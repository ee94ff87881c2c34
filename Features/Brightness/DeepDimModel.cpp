/*
 * Keeps a dimming depth for each hardware key and hands it to the service. A key press goes from
 * handleKey to DeepDim::next for the new depth and on through set, which changes the map, emits
 * levelsChanged and then calls the service. Depths are never written to the settings store; the
 * switch for the keys is.
 */
#include "Features/Brightness/DeepDimModel.hpp"

#include "Entities/Brightness/DeepDim.hpp"
#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

namespace {
bool storedBool(const SettingsStore& defaults, std::string_view key, bool fallback) {
  const auto value = defaults.value(key);
  if (!value) return fallback;
  const auto* flag = value->get<bool>();
  return flag ? *flag : fallback;
}
}  // namespace

DeepDimModel::DeepDimModel(DeepDimService& service, DisplayRepository& repository, SettingsStore& defaults,
                           QObject* parent)
    : QObject(parent),
      service_(service),
      repository_(repository),
      defaults_(defaults),
      keysEnter_(storedBool(defaults, keysEnterKey, true)) {}

Brightness DeepDimModel::level(DisplayID display) const {
  const auto it = levels_.find(repository_.hardwareKey(display));
  return it == levels_.end() ? Brightness() : it->second;
}

void DeepDimModel::set(float value, DisplayID display) {
  const Brightness depth(value);
  const auto key = repository_.hardwareKey(display);
  const auto held = levels_.find(key);
  bool changed;
  // A missing entry stands for depth 0: setting 0.3 and then 0 inserts and erases, and a second 0
  // emits nothing.
  if (depth.value() > 0) {
    // Compared before the write below, because held points at the entry that the write replaces.
    changed = held == levels_.end() || held->second != depth;
    levels_[key] = depth;
  } else {
    changed = held != levels_.end();
    if (changed) levels_.erase(held);
  }
  if (changed) emit levelsChanged();
  service_.setDeepDim(depth, display);
}

bool DeepDimModel::handleKey(bool up, bool fine, Brightness brightness, std::optional<BrightnessBackend> backend,
                             DisplayID display) {
  const auto depth = DeepDim::next(up, fine, brightness.value(), level(display),
                                   keysEnter_ && DeepDim::applies(backend));
  // Tests presence, not size: a next depth of 0 still takes the key.
  if (!depth) return false;
  set(depth->value(), display);
  return true;
}

void DeepDimModel::setKeysEnter(bool on) {
  defaults_.setValue(keysEnterKey, PropertyValue(on));
  assignIfChanged(keysEnter_, on, [&] { emit keysEnterChanged(); });
}

}  // namespace tarnivox

/*
 * Joins the stored switch and the last display report into one answer for the sleep service.
 */
#include "Features/KeepAwake/KeepAwakeModel.hpp"

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

KeepAwakeModel::KeepAwakeModel(SleepPrevention& service, SettingsStore& defaults, QObject* parent)
    : QObject(parent), isEnabled_(defaults.boolValue(enabledKey)), service_(service), defaults_(defaults) {}

void KeepAwakeModel::setEnabled(bool enabled) {
  // Listeners are notified before the switch is stored and the service is told.
  assignIfChanged(isEnabled_, enabled, [&] { emit isEnabledChanged(); });
  defaults_.setValue(enabledKey, PropertyValue(enabled));
  apply();
}

void KeepAwakeModel::displaysChanged(bool hasExternal) {
  assignIfChanged(hasExternal_, hasExternal, [&] { emit hasExternalChanged(); });
  apply();
}

}  // namespace tarnivox

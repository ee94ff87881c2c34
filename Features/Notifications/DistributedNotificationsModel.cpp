/*
 * Announces application events to other programs and takes command links from them while a stored
 * switch is on. Outgoing events pass through post, which puts the shared prefix before the name;
 * incoming text goes through the handler that apply registers. Brightness and display changes are
 * compared with remembered state first, so repeats are not announced.
 */
#include "Features/Notifications/DistributedNotificationsModel.hpp"

#include <cmath>

#include <QPointer>

#include "Entities/Command/AppCommand.hpp"
#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

DistributedNotificationsModel::DistributedNotificationsModel(DistributedNotifier& center, SettingsStore& defaults,
                                                             QObject* parent)
    : QObject(parent), center_(center), defaults_(defaults) {
  isEnabled_ = defaults_.boolValue(enabledKey);
  apply();
}

void DistributedNotificationsModel::setEnabled(bool enabled) {
  assignIfChanged(isEnabled_, enabled, [&] { emit isEnabledChanged(); });
  defaults_.setValue(enabledKey, PropertyValue(enabled));
  apply();
}

void DistributedNotificationsModel::apply() {
  if (!isEnabled_) {
    center_.stopObserving();
    return;
  }
  // The handler holds a QPointer, so a notification delivered after the model is destroyed finds
  // null and does nothing.
  center_.observe(prefix + "command", [self = QPointer<DistributedNotificationsModel>(this)](std::string text) {
    if (!self) return;
    // Only our own link grammar is accepted: anything else is no command of ours.
    if (!AppCommand::parse(std::string_view(text))) {
      self->logger_.notice("Ignored a notification command that is not a link of ours");
      return;
    }
    self->logger_.notice("Notification command {}", text);
    if (self->onCommand) self->onCommand(std::move(text));
  });
}

void DistributedNotificationsModel::post(std::string_view event, PropertyDictionary userInfo) {
  center_.post(prefix + std::string(event), userInfo);
}

void DistributedNotificationsModel::brightnessChanged(const std::string& display, const std::string& key, float level) {
  // Levels are compared as whole percent: 0.499 and 0.501 both give 50, so moving between them
  // posts nothing.
  const auto value = static_cast<std::int64_t>(std::lround(level * 100.0f));
  if (!isEnabled_) return;
  const auto previous = posted_.find(key);
  const bool same = previous != posted_.end() && previous->second == value;
  posted_[key] = value;
  if (same) return;
  post("brightnessChanged", {{"display", PropertyValue(display)}, {"key", PropertyValue(key)}, {"value", PropertyValue(value)}});
}

void DistributedNotificationsModel::presetApplied(const std::string& name, const Uuid& id) {
  if (isEnabled_) post("presetApplied", {{"name", PropertyValue(name)}, {"id", PropertyValue(id.string())}});
}

void DistributedNotificationsModel::displaysChanged(const std::vector<std::pair<std::string, std::string>>& online) {
  std::map<std::string, std::string> current;
  for (const auto& [key, name] : online) current.emplace(key, name);  // the first name of a key wins
  // The first call has no earlier list, so it sets the baseline without announcing displays that
  // were already there.
  if (isEnabled_ && online_) {
    for (const auto& [key, name] : current)
      if (!online_->contains(key)) post("displayConnected", {{"display", PropertyValue(name)}, {"key", PropertyValue(key)}});
    for (const auto& [key, name] : *online_)
      if (!current.contains(key)) post("displayDisconnected", {{"display", PropertyValue(name)}, {"key", PropertyValue(key)}});
  }
  // Stored even while the switch is off, so turning it on later does not announce displays that
  // came or went meanwhile.
  online_ = std::move(current);
}

}  // namespace tarnivox

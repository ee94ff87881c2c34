#pragma once
// The distributed-notification channel's settings and logic. While its switch
// ("distributedNotificationsEnabled") is on it announces brightness changes, applied presets and
// displays coming and going to other programs of the user, and takes commands: a notification
// "io.tarnivox.Tarnivox.command" whose object is a link of the application's scheme. Only text
// that reads as one of our commands reaches the command hook, and each one is logged.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>

#include "Entities/Common/Logger.hpp"
#include "Entities/Common/Uuid.hpp"
#include "Entities/Services/Notifications/DistributedNotifier.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"

namespace tarnivox {

class DistributedNotificationsModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)

 public:
  static constexpr std::string_view enabledKey = "distributedNotificationsEnabled";
  // Every notification's name begins with this.
  static inline const std::string prefix = std::string(Logger::subsystem) + ".";

  DistributedNotificationsModel(DistributedNotifier& center, SettingsStore& defaults, QObject* parent = nullptr);

  bool isEnabled() const { return isEnabled_; }
  void setEnabled(bool enabled);

  // Receives each accepted command link.
  std::function<void(std::string link)> onCommand;

  void brightnessChanged(const std::string& display, const std::string& key, float level);
  void presetApplied(const std::string& name, const Uuid& id);
  // The online displays as (hardware key, name) pairs.
  void displaysChanged(const std::vector<std::pair<std::string, std::string>>& online);

 signals:
  void isEnabledChanged();

 private:
  void apply();
  void post(std::string_view event, PropertyDictionary userInfo);

  bool isEnabled_ = false;
  DistributedNotifier& center_;
  SettingsStore& defaults_;
  std::map<std::string, std::int64_t> posted_;
  std::optional<std::map<std::string, std::string>> online_;
  Logger logger_{"Notifications"};
};

}  // namespace tarnivox

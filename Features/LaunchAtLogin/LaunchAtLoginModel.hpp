#pragma once
// Starting the application at login: the login item's status as last read from the service, the
// switch derived from it (on also while the system waits for the user's approval), and the text
// of the last failed change.

#include <optional>
#include <string>
#include <string_view>

#include <QObject>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/AppLifecycle/LoginItemService.hpp"

namespace tarnivox {

class LaunchAtLoginModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY statusChanged)

 public:
  static constexpr std::string_view failedText = "Не удалось изменить автозапуск";

  // Reads the status; no error.
  explicit LaunchAtLoginModel(LoginItemService& service, QObject* parent = nullptr);

  LoginItemStatus status() const { return status_; }
  const std::optional<std::string>& error() const { return error_; }

  bool isEnabled() const { return status_ != LoginItemStatus::off; }
  // Every write registers or unregisters again, then reads the status back.
  void setEnabled(bool enabled);
  // Reads the status again (when the application becomes active).
  void refresh();
  void openSystemSettings() { service_.openSystemSettings(); }

 signals:
  void statusChanged();
  void errorChanged();

 private:
  void setError(std::optional<std::string> error);

  LoginItemStatus status_;
  std::optional<std::string> error_;
  LoginItemService& service_;
  Logger logger_{"LoginItem"};
};

}  // namespace tarnivox

/*
 * Passes the switch's wish to the login item service, then takes the status from the service, not
 * from the wish.
 */
#include "Features/LaunchAtLogin/LaunchAtLoginModel.hpp"

#include <stdexcept>

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

LaunchAtLoginModel::LaunchAtLoginModel(LoginItemService& service, QObject* parent)
    : QObject(parent), status_(service.status()), service_(service) {}

void LaunchAtLoginModel::setEnabled(bool enabled) {
  // Clears the previous failure, so a change that succeeds leaves no text behind.
  setError(std::nullopt);
  try {
    if (enabled)
      service_.registerItem();
    else
      service_.unregisterItem();
  } catch (const std::exception& failure) {
    logger_.error("Login item {} failed: {}", enabled ? "register" : "unregister", failure.what());
    setError(std::string(failedText));
  }
  // Reached after a failure too, so the switch returns to what the service reports.
  refresh();
}

void LaunchAtLoginModel::refresh() {
  assignIfChanged(status_, service_.status(), [&] { emit statusChanged(); });
}

void LaunchAtLoginModel::setError(std::optional<std::string> error) {
  assignIfChanged(error_, std::move(error), [&] { emit errorChanged(); });
}

}  // namespace tarnivox

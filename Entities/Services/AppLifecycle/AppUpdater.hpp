#pragma once
#include <functional>
#include <optional>
#include <string>

namespace tarnivox {

// Software updates.
class AppUpdater {
 public:
  virtual ~AppUpdater() = default;

  virtual bool canCheckForUpdates() const = 0;
  virtual bool checksAutomatically() const = 0;
  virtual void setChecksAutomatically(bool enabled) = 0;
  // Called on the main thread whenever canCheckForUpdates() changes.
  std::function<void(bool)> onCanCheckChange;
  // Called with the offered version when a background check finds one for the application to
  // announce, and with nothing once the update has been attended to.
  std::function<void(std::optional<std::string>)> onUpdateAvailable;
  // Starts a user-initiated check.
  virtual void checkForUpdates() = 0;
};

}  // namespace tarnivox

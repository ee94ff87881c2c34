#pragma once
// Notices to the user through the desktop's notification service on the session bus
// (org.freedesktop.Notifications): one Notify per notice, from the application "Tarnivox", with
// the notice's title and body and the server's own time-out. Sent without waiting; a session
// without the service, or one that refuses, gets a log line and the notice is dropped. Main
// thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Entities/Common/Logger.hpp"
#include "Linux/Common/BusAccess.hpp"

namespace tarnivox {

class DesktopNotifications {
 public:
  static constexpr const char* service = "org.freedesktop.Notifications";
  static constexpr const char* path = "/org/freedesktop/Notifications";
  static constexpr const char* interface = "org.freedesktop.Notifications";
  static constexpr const char* applicationName = "Tarnivox";

  // The session bus, or the bus at `sessionBusAddress` when one is given.
  explicit DesktopNotifications(const QString& sessionBusAddress = {});
  ~DesktopNotifications();
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  // Shows a notice. `done`, when given, gets the server's id for it, or nothing when it was not
  // shown; it is not called once this service is gone.
  void post(const std::string& title, const std::string& body,
            std::function<void(std::optional<std::uint32_t>)> done = {});

 private:
  OwnBusConnection bus_;
  std::unique_ptr<QObject> calls_;  // owns the pending calls' watchers
  Logger log_{"Notifications"};
};

}  // namespace tarnivox

#pragma once
// The system's notification centres on the simulated desk: named notifications of the
// application's own centre, the workspace's centre and the distributed centre, which any
// process may post to. Observers are called on the system thread, as the reconfiguration
// notices are; the desk's stand-ins post what they change (docs/DESK.md lists the names).

#include <cstddef>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace tarnivox {

class DeskState;

enum class NotificationCentre {
  process,      // the application's default centre: screen parameters, power and thermal state
  workspace,    // sleep and wake, the login session becoming active or not
  distributed,  // shared between processes: anyone may post anything here
};

class NotificationCenter {
 public:
  using Callback = void (*)(NotificationCentre centre, const std::string& name, void* userInfo);

  explicit NotificationCenter(DeskState& desk) : desk_(desk) {}
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // Calls `callback` for every later notification of that name in that centre.
  void addObserver(NotificationCentre centre, std::string name, Callback callback, void* userInfo);
  // Waits for a notification being delivered, so that userInfo is not used after this returns.
  void removeObserver(NotificationCentre centre, const std::string& name, Callback callback, void* userInfo);
  std::size_t observerCount() const;

  // Delivers the notification on the system thread, after everything queued before it.
  void post(NotificationCentre centre, std::string name);

 private:
  using Observer = std::tuple<NotificationCentre, std::string, Callback, void*>;
  void deliver(NotificationCentre centre, const std::string& name);

  DeskState& desk_;
  mutable std::mutex mutex_;  // held while a notification is delivered
  std::vector<Observer> observers_;
};

}  // namespace tarnivox

#pragma once
// On Linux: the simulated desk's only; the real world follows no profile notices.
// Follows the system's "display profiles changed" notice of the distributed centre and runs
// `onChange` on the main thread for each one, while the observer lives.

#include <functional>
#include <string>

#include <QObject>

#include "System/Notifications/NotificationCenter.hpp"

namespace tarnivox {

class DeskState;

class DisplayProfileObserver : public QObject {
 public:
  DisplayProfileObserver(DeskState& desk, std::function<void()> onChange);
  ~DisplayProfileObserver() override;
  DisplayProfileObserver(const DisplayProfileObserver&) = delete;
  DisplayProfileObserver& operator=(const DisplayProfileObserver&) = delete;

 private:
  // On the system thread: only hands the notice to the main thread.
  static void observed(NotificationCentre centre, const std::string& name, void* userInfo);

  DeskState& desk_;
  std::function<void()> onChange_;
};

}  // namespace tarnivox

/*
 * Keeps a list of observers under a mutex and calls those whose centre and name both match a
 * posted notification. post() only queues; deliver() does the matching later on the system thread,
 * holding the mutex throughout. Callbacks therefore must not add, remove or count observers, since
 * the mutex is not recursive.
 */
#include "System/Notifications/NotificationCenter.hpp"

#include <algorithm>

#include "System/Desk/DeskState.hpp"

namespace tarnivox {

void NotificationCenter::addObserver(NotificationCentre centre, std::string name, Callback callback, void* userInfo) {
  std::lock_guard lock(mutex_);
  observers_.emplace_back(centre, std::move(name), callback, userInfo);
}

void NotificationCenter::removeObserver(NotificationCentre centre, const std::string& name, Callback callback,
                                        void* userInfo) {
  std::lock_guard lock(mutex_);
  // All four fields must match, and one entry goes per call: an observer added twice must be
  // removed twice.
  const auto it = std::find(observers_.begin(), observers_.end(), Observer{centre, name, callback, userInfo});
  if (it != observers_.end()) observers_.erase(it);
}

std::size_t NotificationCenter::observerCount() const {
  std::lock_guard lock(mutex_);
  return observers_.size();
}

void NotificationCenter::post(NotificationCentre centre, std::string name) {
  desk_.runOnSystemThread([this, centre, name = std::move(name)] { deliver(centre, name); });
}

void NotificationCenter::deliver(NotificationCentre centre, const std::string& name) {
  std::lock_guard lock(mutex_);
  const auto observers = observers_;
  for (const auto& [observedCentre, observedName, callback, userInfo] : observers)
    if (observedCentre == centre && observedName == name) callback(centre, name, userInfo);
}

}  // namespace tarnivox

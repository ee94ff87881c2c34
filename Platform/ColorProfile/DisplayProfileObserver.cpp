/*
 * Hands the distributed notice of changed display profiles to a callback on the thread the
 * observer lives on. Registration lasts from constructor to destructor, and both must name the
 * same centre, notice, function and object.
 */
#include "Platform/ColorProfile/DisplayProfileObserver.hpp"

#include "System/Desk/DeskState.hpp"
#include "System/Notifications/NotificationNames.hpp"

namespace tarnivox {

DisplayProfileObserver::DisplayProfileObserver(DeskState& desk, std::function<void()> onChange)
    : desk_(desk), onChange_(std::move(onChange)) {
  // Comes after the members are set, as a notice may arrive on another thread right away.
  desk_.notifications().addObserver(NotificationCentre::distributed, std::string(notification::displayProfilesChanged),
                                    &observed, this);
}

DisplayProfileObserver::~DisplayProfileObserver() {
  // Waits for a delivery in progress; a hop already queued is dropped with this object.
  desk_.notifications().removeObserver(NotificationCentre::distributed,
                                       std::string(notification::displayProfilesChanged), &observed, this);
}

void DisplayProfileObserver::observed(NotificationCentre, const std::string&, void* userInfo) {
  auto* self = static_cast<DisplayProfileObserver*>(userInfo);
  // Queued with the observer as context, so onChange_ never runs on the notifying thread.
  QMetaObject::invokeMethod(
      self,
      [self] {
        if (self->onChange_) self->onChange_();
      },
      Qt::QueuedConnection);
}

}  // namespace tarnivox

#pragma once
// On Linux: the rules' application events, from X11Workspace's notices (_NET_ACTIVE_WINDOW) or the desk's.
// Automation events from the workspace's notices and the clock: application activation and
// deactivation, wake (a clock event for the current minute), screens asleep or awake, and a
// clock event at every minute boundary of local time.
//
// When the active application quits, the workspace posts only its termination; the observer
// reports its deactivation then, so that a baseline held for it is restored.
//
// Each stream has its own registrations; they end at the first notice or minute after the
// consumer dropped the stream. Call on the main thread; events arrive on it.

#include <QObject>

#include <memory>
#include <vector>

#include "Entities/Services/Preset/AutomationEventSource.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Platform/Presets/DeskWorkspaceNotices.hpp"

namespace tarnivox {

class AppActivationObserver : public AutomationEventSource {
 public:
  // Over the simulated desk's workspace.
  AppActivationObserver(Workspace& workspace, Clock& clock);
  // Over any source of workspace notices; `notices` outlives the observer.
  AppActivationObserver(WorkspaceNotices& notices, Clock& clock);
  ~AppActivationObserver() override;

  EventStream<AutomationEvent> events() override;

  // The clock event for a date: its local year, month, day, weekday (1 = Sunday), hour, minute.
  static AutomationEvent tick(Date date);
  // The next local minute boundary strictly after `now`.
  static Date nextMinute(Date now);

  std::size_t liveStreams() const { return observations_.size(); }

 private:
  struct Observation;
  void deliver(const std::shared_ptr<Observation>& observation, const WorkspaceNotices::Notification& notification);
  void scheduleMinute(const std::shared_ptr<Observation>& observation);
  bool endIfDropped(const std::shared_ptr<Observation>& observation);

  std::unique_ptr<DeskWorkspaceNotices> deskNotices_;  // when made over the desk's workspace
  WorkspaceNotices& workspace_;
  Clock& clock_;
  std::vector<std::shared_ptr<Observation>> observations_;
  std::unique_ptr<QObject> mainThread_;  // notices hop to the main thread through it
};

}  // namespace tarnivox

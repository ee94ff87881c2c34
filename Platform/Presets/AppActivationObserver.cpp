/*
 * Merges workspace notices and a minute timer into one event stream per consumer. `events`
 * registers for six notices, which are queued to the main thread for `deliver`, and starts a timer
 * that `scheduleMinute` arms again after each firing. Both paths first ask `endIfDropped` whether
 * the consumer is still there. `observations_` owns each stream's state while the callbacks hold
 * weak references, so whatever arrives after a stream's end does nothing.
 */
#include "Platform/Presets/AppActivationObserver.hpp"

#include <QMetaObject>

#include <algorithm>
#include <ctime>

namespace tarnivox {

namespace {

// Rounds down to whole seconds, also before 1970, so that `nextMinute` can add the fraction back
// on its own.
std::tm localTime(Date date) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(date));
  std::tm out{};
  ::localtime_r(&seconds, &out);
  return out;
}

}  // namespace

struct AppActivationObserver::Observation {
  EventStream<AutomationEvent>::Sender sender;
  std::vector<std::uint64_t> tokens;
  Timer minute;
  std::optional<std::string> active;  // the application activated last and not left since
};

// `deskNotices_` is declared before `workspace_`, so it already exists when the reference is bound
// to it.
AppActivationObserver::AppActivationObserver(Workspace& workspace, Clock& clock)
    : deskNotices_(std::make_unique<DeskWorkspaceNotices>(workspace)),
      workspace_(*deskNotices_),
      clock_(clock),
      mainThread_(std::make_unique<QObject>()) {}

AppActivationObserver::AppActivationObserver(WorkspaceNotices& notices, Clock& clock)
    : workspace_(notices), clock_(clock), mainThread_(std::make_unique<QObject>()) {}

// The members are still whole here, so an owned `deskNotices_` outlives the removal of its
// observers.
AppActivationObserver::~AppActivationObserver() {
  for (const auto& observation : observations_)
    for (const auto token : observation->tokens) workspace_.removeObserver(token);
}

AutomationEvent AppActivationObserver::tick(Date date) {
  const std::tm local = localTime(date);
  // `tm` counts years from 1900 and months and weekdays from 0: a Sunday in January 2024 arrives
  // as 124, 0 and 0 and leaves as 2024, 1 and 1.
  return AutomationEvent::clock(DateComponents{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                               local.tm_wday + 1, local.tm_hour, local.tm_min});
}

Date AppActivationObserver::nextMinute(Date now) {
  const auto whole = std::chrono::floor<std::chrono::seconds>(now);
  const std::tm local = localTime(now);
  // Seconds into the local minute (a leap second counts as the minute's end).
  const auto into = std::chrono::seconds(std::min(local.tm_sec, 59)) + (now - whole);
  // At 10:15:42.3 `into` is 42.3 s, so 17.7 s are added and the result is 10:16:00. Exactly at
  // 10:15:00 it is 0 and a whole minute is added, which keeps the result after `now`.
  return now + (std::chrono::minutes(1) - into);
}

EventStream<AutomationEvent> AppActivationObserver::events() {
  auto [stream, sender] = EventStream<AutomationEvent>::make();
  auto observation = std::make_shared<Observation>();
  observation->sender = std::move(sender);
  const std::weak_ptr<Observation> weak = observation;
  using Notice = WorkspaceNotices::Notice;
  for (const auto notice : {Notice::didActivateApplication, Notice::didDeactivateApplication,
                            Notice::didTerminateApplication, Notice::didWake, Notice::screensDidSleep,
                            Notice::screensDidWake}) {
    observation->tokens.push_back(workspace_.addObserver(notice, [this, weak](const WorkspaceNotices::Notification& n) {
      // On the system thread: only hand the notice to the main thread.
      QMetaObject::invokeMethod(
          mainThread_.get(),
          [this, weak, n] {
            if (const auto alive = weak.lock()) deliver(alive, n);
          },
          Qt::QueuedConnection);
    }));
  }
  // No event is sent at the start; the first comes with a notice or the next minute boundary.
  observations_.push_back(observation);
  scheduleMinute(observation);
  return std::move(stream);
}

bool AppActivationObserver::endIfDropped(const std::shared_ptr<Observation>& observation) {
  if (observation->sender.isConnected()) return false;
  for (const auto token : observation->tokens) workspace_.removeObserver(token);
  observation->tokens.clear();
  // Drops the list's reference only: the caller still holds one, so the observation outlives this
  // call.
  std::erase(observations_, observation);
  return true;
}

void AppActivationObserver::deliver(const std::shared_ptr<Observation>& observation,
                                    const WorkspaceNotices::Notification& notification) {
  if (endIfDropped(observation)) return;
  using Notice = WorkspaceNotices::Notice;
  const auto& sender = observation->sender;
  switch (notification.name) {
    case Notice::didActivateApplication:
    case Notice::didDeactivateApplication:
    case Notice::didTerminateApplication: {
      // An application without a bundle identifier gives no event and leaves `active` as it was.
      if (!notification.application || !notification.application->bundleIdentifier) return;
      const std::string& bundleID = *notification.application->bundleIdentifier;
      if (notification.name == Notice::didActivateApplication) {
        observation->active = bundleID;
        sender.send(AutomationEvent::appActivated(bundleID));
      } else if (notification.name == Notice::didDeactivateApplication) {
        // The next application's activation may come first. If B is already active when A's
        // deactivation arrives, `active` must stay B, or B's later termination would go
        // unreported.
        if (observation->active == bundleID) observation->active.reset();
        sender.send(AutomationEvent::appDeactivated(bundleID));
      } else if (observation->active == bundleID) {
        // The active application quit without a deactivation of its own.
        observation->active.reset();
        sender.send(AutomationEvent::appDeactivated(bundleID));
      }
      return;
    }
    case Notice::didWake:
      sender.send(tick(clock_.now()));
      return;
    case Notice::screensDidSleep:
      sender.send(AutomationEvent::screens(true));
      return;
    case Notice::screensDidWake:
      sender.send(AutomationEvent::screens(false));
      return;
    default:
      return;
  }
}

void AppActivationObserver::scheduleMinute(const std::shared_ptr<Observation>& observation) {
  const Date boundary = nextMinute(clock_.now());
  const std::weak_ptr<Observation> weak = observation;
  // Continuous time: a sleep through the boundary ends late, and the wake-up minute is reported.
  observation->minute = clock_.schedule(boundary - clock_.now(), [this, weak, boundary] {
    const auto alive = weak.lock();
    if (!alive || endIfDropped(alive)) return;
    // For a boundary of 10:16, a timer that fires slightly early still reports 10:16, and one that
    // fires at 11:03 after a sleep reports 11:03. Minutes passed over in between are not made up,
    // since the next boundary is counted from the present.
    alive->sender.send(tick(std::max(boundary, clock_.now())));
    scheduleMinute(alive);
  });
}

}  // namespace tarnivox

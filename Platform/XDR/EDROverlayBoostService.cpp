/*
 * Turns system notifications into change events and keeps one overlay window per boosted display.
 * A notification reaches the static observed on the system's thread, hops through mainThread_ to
 * deliver, which updates isAsleep_ and then sends to that stream; power changes go from the
 * stream's power watch straight to yieldChange. An event carries no data, so a receiver learns the
 * new state by calling headrooms and conditions again. isAsleep_ follows sleep only through these
 * observers and so needs a live stream. The destructor ends the streams that are left and then
 * removes the overlays.
 */
#include "Platform/XDR/EDROverlayBoostService.hpp"

#include <QMetaObject>

#include <algorithm>
#include <string>

#include "Platform/Power/DeskPowerConditions.hpp"
#include "System/Notifications/NotificationNames.hpp"

namespace tarnivox {

namespace {

// What a notification says about sleep; lock is read from the session instead. Power-state and
// thermal-state changes come from the power conditions' watch.
struct Row {
  NotificationCentre centre;
  std::string_view name;
  // Empty when the notification says nothing about sleep: deliver then leaves isAsleep_ as it was
  // and only sends the event.
  std::optional<bool> asleep;
};

const std::vector<Row>& rows() {
  using enum NotificationCentre;
  namespace n = notification;
  // Static because the observers keep pointers to these rows, so their addresses must stay the
  // same for the life of the streams.
  static const std::vector<Row> table{
      {process, n::screenParametersChanged, std::nullopt},
      {workspace, n::willSleep, true},
      {workspace, n::screensDidSleep, true},
      {workspace, n::didWake, false},
      {workspace, n::screensDidWake, false},
      {workspace, n::sessionDidResignActive, std::nullopt},
      {workspace, n::sessionDidBecomeActive, std::nullopt},
      {distributed, n::screenIsLocked, std::nullopt},
      {distributed, n::screenIsUnlocked, std::nullopt},
  };
  return table;
}

// The test for 3 comes before the narrowing to int, so a large raw value is never cast: 7 gives
// critical, -2 is looked up as 0, and a value that thermalLevel does not know becomes nominal.
ThermalLevel thermalLevelOf(std::int64_t raw) {
  if (raw >= 3) return ThermalLevel::critical;
  return thermalLevel(static_cast<int>(std::max<std::int64_t>(raw, 0))).value_or(ThermalLevel::nominal);
}

}  // namespace

// One registration per notification of the table; its address is the observer's user info.
struct EDROverlayBoostService::Observer {
  // Weak because the stream owns its observers; a shared pointer here would keep both alive for
  // good.
  std::weak_ptr<Stream> stream;
  const Row* row = nullptr;
};

// One stream of change events with its observers.
struct EDROverlayBoostService::Stream {
  EDROverlayBoostService* service = nullptr;
  EventStream<std::monostate>::Sender sender;
  std::vector<std::unique_ptr<Observer>> observers;
  std::unique_ptr<PowerConditions::Watch> powerWatch;
};

EDROverlayBoostService::EDROverlayBoostService(WindowServer& windows, Clock& clock)
    : EDROverlayBoostService(windows, clock, std::make_shared<DeskPowerConditions>(windows.desk())) {}

EDROverlayBoostService::EDROverlayBoostService(WindowServer& windows, Clock& clock,
                                               std::shared_ptr<PowerConditions> power, ScreenHeadrooms screens)
    : windows_(windows),
      clock_(clock),
      server_(windows.desk()),
      power_(std::move(power)),
      screens_(std::move(screens)),
      session_(windows.desk()),
      device_(MetalDevice::systemDefault(windows.desk())) {}

EDROverlayBoostService::~EDROverlayBoostService() {
  while (!streams_.empty()) endStream(*streams_.front());
  overlays_.removeUnless([](DisplayID) { return false; });
}

// If two displays share an id, the first one's entry stays.
std::map<DisplayID, EDRHeadroom> EDROverlayBoostService::standardRange(const std::vector<Display>& displays) {
  std::map<DisplayID, EDRHeadroom> out;
  for (const auto& display : displays) out.try_emplace(display.id(), EDRHeadroom{1, 1, display.isBuiltIn(), false});
  return out;
}

// A given screens_ replaces the window server's screens entirely. Otherwise screens without a
// display id are left out, as the map is keyed by it, and the first screen listed for a display
// counts.
std::map<DisplayID, EDRHeadroom> EDROverlayBoostService::headrooms() const {
  if (screens_) return screens_();
  std::map<DisplayID, EDRHeadroom> out;
  for (const auto& screen : windows_.screens()) {
    if (!screen.displayID) continue;
    out.try_emplace(*screen.displayID, EDRHeadroom{screen.maximumExtendedDynamicRangeColorComponentValue,
                                                   screen.maximumPotentialExtendedDynamicRangeColorComponentValue,
                                                   server_.isBuiltin(*screen.displayID), false});
  }
  return out;
}

// Sleep is the remembered flag, while the other three are asked anew at each call. A session that
// is not on the console counts as locked.
XDRConditions EDROverlayBoostService::conditions() const {
  return {isAsleep_, session_.isScreenLocked() || !session_.isOnConsole(), power_->isLowPowerModeEnabled(),
          thermalLevelOf(power_->thermalState())};
}

EventStream<std::monostate> EDROverlayBoostService::changes() {
  // An event is a bare signal, so keeping only the newest unread one loses nothing.
  auto [stream, sender] = EventStream<std::monostate>::make(Buffering::newestOnly);
  auto registration = std::make_shared<Stream>();
  registration->service = this;
  registration->sender = std::move(sender);
  auto& notifications = windows_.desk().notifications();
  for (const auto& row : rows()) {
    // Allocated one by one because the notification centre is given the observer's address, which
    // must not change when the vector grows.
    auto observer = std::make_unique<Observer>(Observer{registration, &row});
    notifications.addObserver(row.centre, std::string(row.name), &observed, observer.get());
    registration->observers.push_back(std::move(observer));
  }
  // Held weakly because the stream owns this watch. The locked pointer keeps the stream valid
  // until yieldChange returns, even if that call ends it.
  registration->powerWatch = power_->watch([weak = std::weak_ptr<Stream>(registration)] {
    if (const auto alive = weak.lock()) alive->service->yieldChange(*alive);
  });
  streams_.push_back(std::move(registration));
  // A structured binding is not moved implicitly on return, hence the explicit move.
  return std::move(stream);
}

// Runs on the system thread: only hands the notification to the main thread.
void EDROverlayBoostService::observed(NotificationCentre, const std::string&, void* userInfo) {
  auto* observer = static_cast<Observer*>(userInfo);
  const auto stream = observer->stream.lock();
  if (!stream) return;
  // The observer lives as long as its stream; the stream is held weakly until the hop lands.
  QMetaObject::invokeMethod(
      &stream->service->mainThread_,
      [weak = observer->stream, observer] {
        // The lock is held through deliver: a failed send erases the stream from streams_, and
        // this reference keeps it and the observer valid until the call returns.
        if (const auto alive = weak.lock()) alive->service->deliver(*alive, *observer);
      },
      Qt::QueuedConnection);
}

void EDROverlayBoostService::deliver(Stream& stream, const Observer& observer) {
  // Set before the event goes out, so that a receiver asking for conditions in answer to it sees
  // the new state.
  if (observer.row->asleep) isAsleep_ = *observer.row->asleep;
  yieldChange(stream);
}

void EDROverlayBoostService::yieldChange(Stream& stream) {
  if (!stream.sender.send({})) endStream(stream);
}

void EDROverlayBoostService::endStream(Stream& stream) {
  auto& notifications = windows_.desk().notifications();
  // Each removal repeats the centre, name, function and address given in changes. It comes before
  // the erase, which may free the observers those addresses point to.
  for (const auto& observer : stream.observers)
    notifications.removeObserver(observer->row->centre, std::string(observer->row->name), &observed, observer.get());
  std::erase_if(streams_, [&](const auto& held) { return held.get() == &stream; });
}

// A factor of 1 or less, no Metal device or a display without a screen all end in removing the
// overlay. A repeated call with a new factor takes effect at once, because show draws immediately
// and replaces the running loop.
void EDROverlayBoostService::setBoost(double factor, DisplayID display) {
  if (factor > 1 && device_) {
    if (const auto screen = windows_.screen(display)) {
      overlays_
          .obtain(display, [&] { return std::make_unique<EDROverlayWindow>(windows_, *device_, clock_); })
          .show(screen->frame, factor);
      return;
    }
  }
  overlays_.remove(display);
}

const EDROverlayWindow* EDROverlayBoostService::overlay(DisplayID display) const { return overlays_.find(display); }

}  // namespace tarnivox

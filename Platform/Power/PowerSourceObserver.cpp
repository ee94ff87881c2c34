/*
 * Turns power-supply notices into streams of on-battery events. A stream opens with the current
 * state; after that its registration queues each notice through `mainThread_` to `deliver`, which
 * reads the supplies afresh. `observations_` owns the streams' state and the callbacks hold only
 * weak references, so a notice still queued when its stream ends does nothing.
 */
#include "Platform/Power/PowerSourceObserver.hpp"

#include <QMetaObject>

#include <algorithm>

namespace tarnivox {

namespace {

// A supply that states no scope counts as the machine's own.
bool ownScope(const PowerSupplyClass::Supply& supply) { return supply.scope != "Device"; }
bool isBattery(const PowerSupplyClass::Supply& supply) { return supply.type == "Battery" && ownScope(supply); }
bool isCharger(const PowerSupplyClass::Supply& supply) {
  return supply.type != "Battery" && supply.type != "UPS" && !supply.type.empty() && ownScope(supply);
}

}  // namespace

struct PowerSourceObserver::Observation {
  EventStream<AutomationEvent>::Sender sender;
  std::uint64_t token = 0;
};

PowerSourceObserver::PowerSourceObserver(PowerSupplyClass& supplies)
    : supplies_(supplies), mainThread_(std::make_unique<QObject>()) {}

PowerSourceObserver::~PowerSourceObserver() {
  for (const auto& observation : observations_) supplies_.cancel(observation->token);
}

bool PowerSourceObserver::hasBattery() const {
  const auto supplies = supplies_.supplies();
  return supplies && std::any_of(supplies->begin(), supplies->end(), isBattery);
}

bool PowerSourceObserver::onBattery() const {
  const auto supplies = supplies_.supplies();
  if (!supplies || !std::any_of(supplies->begin(), supplies->end(), isBattery)) return false;
  bool chargerListed = false;
  for (const auto& supply : *supplies) {
    if (!isCharger(supply)) continue;
    chargerListed = true;
    if (supply.online == true) return false;
  }
  // With a charger listed but none online, the battery's status no longer matters: "Full" still
  // gives true. With no charger listed, only a battery that reports "Discharging" does.
  return chargerListed || std::any_of(supplies->begin(), supplies->end(), [](const auto& supply) {
           return isBattery(supply) && supply.status == "Discharging";
         });
}

EventStream<AutomationEvent> PowerSourceObserver::events() {
  auto [stream, sender] = EventStream<AutomationEvent>::make();
  auto observation = std::make_shared<Observation>();
  observation->sender = std::move(sender);
  observation->sender.send(AutomationEvent::powerSource(onBattery()));
  const std::weak_ptr<Observation> weak = observation;
  // The callback only queues, so `deliver` cannot run before the token is stored and the
  // observation is listed below.
  observation->token = supplies_.registerForChanges([this, weak] {
    QMetaObject::invokeMethod(
        mainThread_.get(),
        [this, weak] {
          if (const auto alive = weak.lock()) deliver(alive);
        },
        Qt::QueuedConnection);
  });
  observations_.push_back(std::move(observation));
  return std::move(stream);
}

void PowerSourceObserver::deliver(const std::shared_ptr<Observation>& observation) {
  if (observation->sender.send(AutomationEvent::powerSource(onBattery()))) return;
  // A failed send ends the stream. The caller's own shared pointer keeps the observation alive
  // through the erase.
  supplies_.cancel(observation->token);
  std::erase(observations_, observation);
}

}  // namespace tarnivox

/*
 * Shows HUD events, schedules their hiding and turns differences between two readings of the
 * displays into further events.
 */
#include "Features/HUD/HUDModel.hpp"

namespace tarnivox {

HUDModel::HUDModel(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

void HUDModel::show(HUDEvent event) {
  if (willPresent) willPresent(event);
  // Read before the event is moved into the state.
  const auto duration = event.duration();
  const auto presented = state_.present(std::move(event));
  emit stateChanged();
  // Replacing the pending hide cancels it; the newer generation would keep it from hiding anyway.
  hideTask_ = clock_.schedule(duration, [this, presented] {
    // `expire` reports nothing here, so comparing with a copy tells whether observers need a
    // signal.
    const auto before = state_;
    state_.expire(presented);
    if (!(before == state_)) emit stateChanged();
  });
}

void HUDModel::followModes(std::function<std::vector<Display>()> displays) {
  displays_ = std::move(displays);
  modesMayHaveChanged();
}

void HUDModel::modesMayHaveChanged() {
  if (!displays_) return;
  auto now = displays_();
  if (knownDisplays_)
    for (auto& event : HUDEvent::modeChanges(*knownDisplays_, now)) show(std::move(event));
  // Becomes the next baseline, so a change is announced once.
  knownDisplays_ = std::move(now);
}

}  // namespace tarnivox

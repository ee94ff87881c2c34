#include "Entities/HUD/HUDEvent.hpp"

#include <algorithm>
#include <cstdint>

namespace tarnivox {

std::chrono::milliseconds HUDEvent::duration() const {
  return std::holds_alternative<Message>(payload) ? 2 * HUDState::displayDuration : HUDState::displayDuration;
}

std::vector<HUDEvent> HUDEvent::modeChanges(const std::vector<Display>& before, const std::vector<Display>& now) {
  std::vector<HUDEvent> events;
  for (const auto& display : now) {
    if (!display.currentMode()) continue;
    const auto old = std::find_if(before.begin(), before.end(), [&](const Display& d) { return d.id() == display.id(); });
    if (old == before.end()) continue;
    if (!old->currentMode() || *old->currentMode() != *display.currentMode())
      events.push_back(resolution(display.id(), *display.currentMode()));
  }
  return events;
}

std::int64_t HUDState::present(HUDEvent shown) {
  event = std::move(shown);
  isVisible = true;
  // Wraps at the top of the range instead of overflowing.
  generation = static_cast<std::int64_t>(static_cast<std::uint64_t>(generation) + 1);
  return generation;
}

void HUDState::expire(std::int64_t presented) {
  if (presented == generation) isVisible = false;
}

}  // namespace tarnivox

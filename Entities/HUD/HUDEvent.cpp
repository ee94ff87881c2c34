/*
 * Finds which displays changed mode, sets how long an event stays up and tracks what the HUD
 * currently shows. A caller presents an event, keeps the returned generation and passes it to
 * expire once the duration has run out. The hash functions follow the payload's active
 * alternative.
 */
#include "Entities/HUD/HUDEvent.hpp"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "Entities/Common/Hash.hpp"

namespace tarnivox {

std::chrono::milliseconds HUDEvent::duration() const {
  return std::holds_alternative<Message>(payload) ? 2 * HUDState::displayDuration : HUDState::displayDuration;
}

std::vector<HUDEvent> HUDEvent::modeChanges(const std::vector<Display>& before, const std::vector<Display>& now) {
  std::vector<HUDEvent> events;
  for (const auto& display : now) {
    // A display without a current mode has nothing to announce, and the lines below dereference
    // that mode.
    if (!display.currentMode()) continue;
    const auto old = std::find_if(before.begin(), before.end(), [&](const Display& d) { return d.id() == display.id(); });
    if (old == before.end()) continue;
    // A display that was present but had no mode before counts as changed.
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

// If two presentations returned 5 and 6, expire(5) does nothing and expire(6) hides the HUD. The
// event itself stays in place.
void HUDState::expire(std::int64_t presented) {
  if (presented == generation) isVisible = false;
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::HUDEvent>::operator()(const tarnivox::HUDEvent& event) const noexcept {
  using E = tarnivox::HUDEvent;
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, event.display, event.payload.index());
  std::visit(
      [&seed](const auto& p) {
        using T = std::decay_t<decltype(p)>;
        // The last branch serves Message. A new payload type needs its own branch here, since it
        // would otherwise land there and compile only if it has a text member.
        if constexpr (std::is_same_v<T, E::BrightnessLevel>) tarnivox::hashCombineAll(seed, p.level);
        else if constexpr (std::is_same_v<T, E::Resolution>) tarnivox::hashCombineAll(seed, p.mode);
        else if constexpr (std::is_same_v<T, E::Volume>) tarnivox::hashCombineAll(seed, p.level, p.muted);
        else if constexpr (std::is_same_v<T, E::Extra>) tarnivox::hashCombineAll(seed, p.value);
        else tarnivox::hashCombineAll(seed, p.text);
      },
      event.payload);
  return seed;
}

std::size_t std::hash<tarnivox::HUDState>::operator()(const tarnivox::HUDState& state) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, state.event, state.isVisible, state.generation);
  return seed;
}

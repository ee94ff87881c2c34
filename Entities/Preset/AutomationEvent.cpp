/*
 * Compares and hashes automation events so that canonically equivalent texts count as the same.
 * The hash starts from the payload's alternative, then mixes in that alternative's fields. Both
 * operations must normalize texts alike, since equal events need equal hashes.
 */
#include "Entities/Preset/AutomationEvent.hpp"

#include "Entities/Common/Hash.hpp"

namespace tarnivox {

// Presence is compared first, so an absent `old` never equals an empty set, and `*b.old` is read
// only when both sides have one. `displays` is a vector, so its order counts.
bool operator==(const AutomationEvent::DisplaysChanged& a, const AutomationEvent::DisplaysChanged& b) {
  if (a.old.has_value() != b.old.has_value()) return false;
  if (a.old && unicode::canonicalForms(*a.old) != unicode::canonicalForms(*b.old)) return false;
  return unicode::canonicalForms(a.new_) == unicode::canonicalForms(b.new_) && a.displays == b.displays;
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::AutomationEvent>::operator()(const tarnivox::AutomationEvent& event) const noexcept {
  using E = tarnivox::AutomationEvent;
  // Starting from the index separates alternatives with like fields: activation (1) and
  // deactivation (2) of one application begin with different seeds.
  std::size_t seed = event.payload().index();
  std::visit(
      [&seed](const auto& p) {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, E::DisplaysChanged>) {
          tarnivox::hashCombineAll(seed, p.old.has_value());
          if (p.old)
            for (const auto& key : tarnivox::unicode::canonicalForms(*p.old)) tarnivox::hashCombineAll(seed, key);
          for (const auto& key : tarnivox::unicode::canonicalForms(p.new_)) tarnivox::hashCombineAll(seed, key);
          for (const auto& display : p.displays) tarnivox::hashCombineAll(seed, display);
        } else if constexpr (std::is_same_v<T, E::AppActivated> || std::is_same_v<T, E::AppDeactivated>) {
          tarnivox::hashCombineAll(seed, tarnivox::unicode::canonicalForm(p.bundleID));
        } else if constexpr (std::is_same_v<T, E::ClockTick>) {
          tarnivox::hashCombineAll(seed, p.now);
        } else if constexpr (std::is_same_v<T, E::PowerSource>) {
          tarnivox::hashCombineAll(seed, p.onBattery);
        } else if constexpr (std::is_same_v<T, E::Focus>) {
          tarnivox::hashCombineAll(seed, p.isOn);
        } else if constexpr (std::is_same_v<T, E::Screens>) {
          tarnivox::hashCombineAll(seed, p.asleep);
        } else {
          // A map has no order: combine its entries' hashes by sum.
          std::size_t entries = 0;
          for (const auto& [identity, asleep] : p.states) {
            // Each entry starts from zero, so its hash does not depend on its place in the
            // iteration. An overflowing sum just wraps.
            std::size_t entry = 0;
            tarnivox::hashCombineAll(entry, identity, asleep);
            entries += entry;
          }
          tarnivox::hashCombineAll(seed, entries);
        }
      },
      event.payload());
  return seed;
}

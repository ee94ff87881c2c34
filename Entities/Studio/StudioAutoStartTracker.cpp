/*
 * Compares the displays and modes of this update with those of the last one and decides whether a
 * trigger that has just become present should start the studio. The first call looks only at what
 * is present; later calls note departures, then collect arrivals, then weigh each arrival against
 * its departure record. The state between calls is kept up even while the feature is disabled, so
 * changes have to be passed in the order they happen.
 */
#include "Entities/Studio/StudioAutoStartTracker.hpp"

#include <algorithm>
#include <unordered_set>

namespace tarnivox {

namespace {

using Trigger = StudioAutoStart::Trigger;

struct Presence {
  std::unordered_set<Trigger> online;                 // the display is connected
  std::unordered_map<Trigger, std::int64_t> present;  // ... and in an accepted mode, at this index
};

Presence eligible(const std::vector<Trigger>& triggers, const std::vector<DisplayIdentity>& identities,
                  const std::vector<std::optional<DisplayMode>>& modes) {
  Presence presence;
  for (const auto& trigger : triggers) {
    const auto index = trigger.display.match(identities);
    if (!index) continue;
    presence.online.insert(trigger);
    const auto position = static_cast<std::size_t>(*index);
    // A list of modes shorter than the displays gives no mode here, which only a trigger without
    // conditions accepts.
    const std::optional<DisplayMode> mode = position < modes.size() ? modes[position] : std::nullopt;
    if (trigger.accepts(mode)) presence.present.emplace(trigger, *index);  // the first index stays
  }
  return presence;
}

}  // namespace

std::optional<StudioAutoStartTracker::Decision> StudioAutoStartTracker::update(
    const StudioAutoStart& settings, const std::vector<DisplayIdentity>& current,
    const std::vector<std::optional<DisplayMode>>& modes, bool isActive, Instant now) {
  const Presence presentNow = eligible(settings.triggers, current, modes);
  std::optional<Decision> decision;

  if (!last) {
    // The launch pass.
    if (settings.isEnabled && settings.atLaunch) {
      for (const auto& trigger : settings.triggers) {
        const auto found = presentNow.present.find(trigger);
        if (found == presentNow.present.end()) continue;
        decision = isActive ? Decision::alreadyActive() : Decision::start(found->second);
        break;
      }
    }
    last = Inputs{current, modes};
    return decision;
  }

  // The old inputs are judged by the new settings, so adding a trigger for a display that was
  // there all along does not look like an arrival.
  const Presence before = eligible(settings.triggers, last->current, last->modes);
  for (const auto& [trigger, index] : before.present)
    if (!presentNow.present.contains(trigger)) left[trigger] = Departure{now, isActive};
  // A record lasts only while its display is disconnected, not while it is in another mode.
  for (const auto& trigger : presentNow.online)
    if (!presentNow.present.contains(trigger)) left.erase(trigger);

  std::vector<Trigger> newly;
  std::unordered_map<Trigger, Departure> records;
  for (const auto& trigger : settings.triggers) {
    if (!presentNow.present.contains(trigger) || before.present.contains(trigger)) continue;
    if (std::find(newly.begin(), newly.end(), trigger) != newly.end()) continue;
    newly.push_back(trigger);
    // The record is used up by this return, whatever is decided below.
    if (const auto record = left.find(trigger); record != left.end()) {
      records.emplace(trigger, record->second);
      left.erase(record);
    }
  }

  if (settings.isEnabled && !newly.empty()) {
    if (isActive) {
      decision = Decision::alreadyActive();
    } else {
      for (const auto& trigger : newly) {
        const auto record = records.find(trigger);
        // If the display left at 100 s with the studio off, a return at 106 s is held back, while
        // one at 110 s starts it, because 10 s is no longer below the window. If the studio was on
        // at departure, it may start at once.
        const bool flapped =
            record != records.end() && now - record->second.at < flapWindow && !record->second.wasActive;
        if (flapped) continue;
        decision = Decision::start(presentNow.present.at(trigger));
        break;
      }
      // Reached without a decision only when each arrival was held back; one that was not is
      // enough to start.
      if (!decision) decision = Decision::wasOffBeforeReconnect();
    }
  }

  last = Inputs{current, modes};
  return decision;
}

}  // namespace tarnivox

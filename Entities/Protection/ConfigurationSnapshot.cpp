/*
 * Records the mode, rotation, colour profile and position of protected displays, and compares live
 * displays with that record. capture builds each snapshot on the previous one, so a display that
 * is offline or mirroring keeps its old mode, rotation and profile while its modes stay protected.
 * drift only computes corrections; it applies nothing and changes neither input. Both measure
 * positions through relativeOrigins, so shifting the whole desktop without rearranging it is no
 * drift.
 */
#include "Entities/Protection/ConfigurationSnapshot.hpp"

#include <cmath>

namespace tarnivox {

namespace {

template <class Map>
Map keepingKeys(const Map& map, const std::set<std::string>& keys) {
  Map kept;
  for (const auto& entry : map)
    if (keys.contains(entry.first)) kept.insert(entry);
  return kept;
}

// Each axis is tested alone, not the distance: a shift of (0.9, 0.9) is no move, a shift of (1, 0)
// is one.
bool movedByAPoint(Point a, Point b) { return std::fabs(a.x - b.x) >= 1 || std::fabs(a.y - b.y) >= 1; }

}  // namespace

std::optional<DisplayMode> ConfigurationSnapshot::matchingMode(const std::vector<DisplayMode>& modes,
                                                               const SavedMode& saved) {
  std::optional<DisplayMode> best;
  for (const auto& candidate : modes) {
    if (!saved.matches(candidate)) continue;
    if (!best) {
      best = candidate;
    } else if (candidate.isUsableForDesktop != best->isUsableForDesktop) {
      // A candidate that is not usable stops here, however near its refresh rate. With 60 Hz
      // saved, a usable 59.94 Hz mode beats an unusable 60 Hz one in either list order.
      if (candidate.isUsableForDesktop) best = candidate;
    } else if (std::fabs(candidate.refreshRate - saved.refreshRate) < std::fabs(best->refreshRate - saved.refreshRate)) {
      // The strict comparison keeps the earlier mode on a tie: for 60 Hz saved, 59.75 and 60.25
      // are equally near and the first listed stays.
      best = candidate;
    }
  }
  return best;
}

std::optional<std::map<std::string, Point>> ConfigurationSnapshot::relativeOrigins(
    const std::vector<DisplayState>& states) {
  if (states.empty()) return std::nullopt;
  const DisplayState* main = nullptr;
  std::map<std::string, Point> origins;
  for (const auto& state : states) {
    // Two displays with one hardware key could not be told apart in the map, so no positions are
    // given at all.
    if (!origins.emplace(state.key(), state.placement.frame.origin).second) return std::nullopt;
    if (!main && state.placement.isMain) main = &state;
  }
  if (!main) return std::nullopt;
  // A copy, so it stays fixed while every origin is shifted, the main display's included. With
  // main at (100, 50), a display at (1540, 50) becomes (1440, 0) and main becomes (0, 0).
  const Point zero = main->placement.frame.origin;
  for (auto& [key, origin] : origins) origin = {origin.x - zero.x, origin.y - zero.y};
  return origins;
}

void ConfigurationSnapshot::adoptLook(const std::vector<DisplayState>& states, const std::set<std::string>& keys) {
  for (const auto& state : states) {
    if (!keys.contains(state.key()) || state.mirrors()) continue;
    rotations[state.key()] = state.placement.rotation;
    // An absent profile is stored too, as a key holding nothing; drift needs that entry to ask for
    // the default profile later.
    profiles[state.key()] = state.profile;
  }
}

ConfigurationSnapshot ConfigurationSnapshot::capture(const std::vector<DisplayState>& states,
                                                     const std::set<std::string>& modeKeys,
                                                     const std::set<std::string>& arrangementKeys,
                                                     const ConfigurationSnapshot& previous) {
  ConfigurationSnapshot snapshot;
  // Carrying over only the keys still protected forgets the values of displays whose protection
  // has ended.
  snapshot.modes = keepingKeys(previous.modes, modeKeys);
  snapshot.rotations = keepingKeys(previous.rotations, modeKeys);
  snapshot.profiles = keepingKeys(previous.profiles, modeKeys);
  // A display that reports no mode is passed over, which leaves its carried-over mode in place.
  for (const auto& state : states)
    if (modeKeys.contains(state.key()) && !state.mirrors() && state.mode)
      snapshot.modes.insert_or_assign(state.key(), SavedMode(*state.mode));
  snapshot.adoptLook(states, modeKeys);

  if (arrangementKeys.empty()) return snapshot;
  std::vector<DisplayState> independent;
  std::set<std::string> heldOnline;
  // Positions are recorded for every non-mirroring display, protected or not, because drift
  // compares the whole set of displays before it trusts the arrangement.
  for (const auto& state : states) {
    if (state.mirrors()) continue;
    independent.push_back(state);
    if (arrangementKeys.contains(state.key())) heldOnline.insert(state.key());
  }
  const auto origins = heldOnline.empty() ? std::nullopt : relativeOrigins(independent);
  if (origins) {
    snapshot.arrangement = SavedArrangement{*origins, heldOnline};
  } else if (previous.arrangement) {
    // No fresh positions could be taken, so the old origins stay complete and only the set of held
    // keys shrinks. Dropping origins here would make drift see a different set of displays.
    std::set<std::string> stillHeld;
    for (const auto& key : arrangementKeys)
      if (previous.arrangement->protectedKeys.contains(key)) stillHeld.insert(key);
    snapshot.arrangement = SavedArrangement{previous.arrangement->origins, stillHeld};
  }
  return snapshot;
}

std::vector<Correction> ConfigurationSnapshot::drift(const std::vector<DisplayState>& current,
                                                     const ConfigurationSnapshot& saved) {
  std::vector<Correction> corrections;

  for (const auto& state : current) {
    if (state.mirrors()) continue;
    const auto savedMode = saved.modes.find(state.key());
    if (savedMode == saved.modes.end()) continue;
    // A display without a current mode counts as drifted. If none of its offered modes matches the
    // saved one, it gets no correction.
    if (state.mode && savedMode->second.matches(*state.mode)) continue;
    if (const auto mode = matchingMode(state.modes, savedMode->second))
      corrections.push_back(Correction::mode(state.placement.id, *mode));
  }

  for (const auto& state : current) {
    if (state.mirrors()) continue;
    if (const auto rotation = saved.rotations.find(state.key());
        rotation != saved.rotations.end() && rotation->second != state.placement.rotation)
      corrections.push_back(Correction::rotation(state.placement.id, rotation->second));
    if (const auto profile = saved.profiles.find(state.key());
        profile != saved.profiles.end() && profile->second != state.profile)
      corrections.push_back(Correction::profile(state.placement.id, profile->second));
  }

  if (!saved.arrangement || saved.arrangement->protectedKeys.empty()) return corrections;
  const SavedArrangement& arrangement = *saved.arrangement;
  std::set<std::string> currentKeys;
  for (const auto& state : current) {
    // One mirroring display rules out the arrangement check, but the corrections found so far are
    // still returned.
    if (state.mirrors()) return corrections;
    currentKeys.insert(state.key());
  }
  std::set<std::string> savedKeys;
  for (const auto& entry : arrangement.origins) savedKeys.insert(entry.first);
  // With a display missing or added, the saved layout does not describe this desktop. Equal sets
  // also guarantee that the at() lookup below finds every key.
  if (currentKeys != savedKeys) return corrections;
  const auto now = relativeOrigins(current);
  if (!now) return corrections;

  bool drifted = false;
  // Only held displays can trigger the correction, yet it then lists the saved origins of all
  // current displays, so the layout is restored as a whole.
  for (const auto& key : arrangement.protectedKeys) {
    const auto at = now->find(key);
    const auto was = arrangement.origins.find(key);
    if (at != now->end() && was != arrangement.origins.end() && movedByAPoint(at->second, was->second)) drifted = true;
  }
  if (!drifted) return corrections;

  std::map<DisplayID, Point> origins;
  for (const auto& state : current) origins[state.placement.id] = arrangement.origins.at(state.key());
  corrections.push_back(Correction::arrangement(std::move(origins)));
  return corrections;
}

Json ConfigurationSnapshot::toJson() const {
  Json out{{"modes", json::encode(modes)}, {"rotations", json::encode(rotations)}, {"profiles", json::encode(profiles)}};
  json::putOptional(out, "arrangement", arrangement);
  return out;
}

ConfigurationSnapshot ConfigurationSnapshot::fromJson(const Json& value) {
  json::requireObject(value, "ConfigurationSnapshot");
  ConfigurationSnapshot snapshot;
  snapshot.modes = json::required<std::map<std::string, SavedMode>>(value, "modes");
  snapshot.arrangement = json::optional<SavedArrangement>(value, "arrangement");
  snapshot.rotations = json::optional<std::map<std::string, std::int64_t>>(value, "rotations").value_or(
      std::map<std::string, std::int64_t>{});
  snapshot.profiles = json::optional<std::map<std::string, std::optional<std::string>>>(value, "profiles")
                          .value_or(std::map<std::string, std::optional<std::string>>{});
  return snapshot;
}

}  // namespace tarnivox

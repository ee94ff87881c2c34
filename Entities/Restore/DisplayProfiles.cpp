/*
 * Keeps a bounded list of display configurations and works out how to return to one. Both
 * capturing and planning start by matching the connected physical displays against the stored
 * profiles, and both rely on the resulting index pairs. Capturing replaces the matched profile and
 * puts the new one at the end, so the front of the list is what gets dropped at the limit.
 * Planning changes nothing itself: it settles mirroring first, then origins, then modes, because
 * the later steps depend on which displays will still mirror.
 */
#include "Entities/Restore/DisplayProfiles.hpp"

#include <algorithm>
#include <cmath>

#include "Entities/Protection/ConfigurationSnapshot.hpp"

namespace tarnivox {

namespace {

// The result points into `states`, may be a virtual display, and is null when none is main.
const DisplayState* firstMain(const std::vector<DisplayState>& states) {
  for (const auto& state : states)
    if (state.placement.isMain) return &state;
  return nullptr;
}

// In floating point so that sizes read from a damaged store cannot overflow.
double pixelArea(const DisplayMode& mode) {
  return static_cast<double>(mode.pixelWidth) * static_cast<double>(mode.pixelHeight);
}

// Duplicates are kept, so two monitors with equal keys do not compare equal to a desk with only
// one of them.
std::vector<std::string> sortedKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

}  // namespace

// Keeps the order of `states`, so an index from one call fits the result of another call on the
// same states. The pointers live only as long as `states` is left unchanged.
std::vector<const DisplayState*> DisplayProfiles::physical(const std::vector<DisplayState>& states) {
  std::vector<const DisplayState*> out;
  for (const auto& state : states)
    if (!state.placement.isVirtual) out.push_back(&state);
  return out;
}

std::optional<std::string> DisplayProfiles::nativeSize(const std::vector<DisplayMode>& modes) {
  if (modes.empty()) return std::nullopt;
  // With 2560x1440 unscaled and 1920x1080 drawn on 3840x2160 pixels, the scaled mode is passed
  // over despite its larger area and the result is "2560x1440".
  const bool anyUnscaled =
      std::any_of(modes.begin(), modes.end(), [](const DisplayMode& m) { return m.width >= m.pixelWidth; });
  const DisplayMode* chosen = nullptr;
  for (const auto& mode : modes) {
    if (anyUnscaled && mode.width < mode.pixelWidth) continue;
    if (!chosen || pixelArea(mode) > pixelArea(*chosen)) chosen = &mode;
  }
  // `chosen` is set here: either an unscaled mode exists and passes the filter, or the filter is
  // off and the first mode is taken.
  return std::to_string(chosen->pixelWidth) + "x" + std::to_string(chosen->pixelHeight);
}

std::optional<DisplayProfiles::Match> DisplayProfiles::match(const std::vector<DisplayState>& states) const {
  std::vector<DisplayIdentity> current;
  for (const auto* state : physical(states)) current.emplace_back(state->placement);

  std::optional<Match> best;
  std::size_t bestScore = 0;
  for (std::size_t p = 0; p < profiles.size(); ++p) {
    std::vector<DisplayIdentity> remembered;
    for (const auto& member : profiles[p].members) remembered.push_back(member.identity);
    const auto pairs = DisplayIdentity::pair(remembered, current);
    if (!pairs) continue;
    std::size_t score = 0;
    for (const auto& [member, display] : *pairs)
      if (remembered[static_cast<std::size_t>(member)].hardwareKey ==
          current[static_cast<std::size_t>(display)].hardwareKey)
        ++score;
    // The test for no best yet lets a pairing without a single equal hardware key, score 0, still
    // count as a match.
    if (!best || score > bestScore) {
      best = Match{static_cast<std::int64_t>(p), *pairs};
      bestScore = score;
    }
  }
  return best;
}

// Leaves the list untouched when there is no physical display or no main one, since origins need a
// main display to be measured from.
void DisplayProfiles::capture(const std::vector<DisplayState>& states) {
  const auto displays = physical(states);
  if (displays.empty()) return;
  const DisplayState* main = firstMain(states);
  if (!main) return;

  std::set<DisplayID> virtualIDs;
  for (const auto& state : states)
    if (state.placement.isVirtual) virtualIDs.insert(state.placement.id);
  // Members are appended in the order of `displays`, so this index is also the member index that
  // `mirrorOf` stores.
  const auto physicalIndex = [&displays](DisplayID id) -> std::optional<std::int64_t> {
    for (std::size_t i = 0; i < displays.size(); ++i)
      if (displays[i]->placement.id == id) return static_cast<std::int64_t>(i);
    return std::nullopt;
  };

  const auto matched = match(states);
  std::map<std::int64_t, const DisplayProfile::Member*> oldMembers;  // physical index -> member
  // These pointers reach into `profiles`, so the list must not change until the loop below has
  // copied the modes.
  if (matched)
    for (const auto& [member, display] : matched->pairs)
      oldMembers[display] = &profiles[static_cast<std::size_t>(matched->profile)].members[static_cast<std::size_t>(member)];

  DisplayProfile profile;
  const Point mainOrigin = main->placement.frame.origin;
  for (std::size_t i = 0; i < displays.size(); ++i) {
    const DisplayState& d = *displays[i];
    DisplayProfile::Member member;
    member.identity = DisplayIdentity(d.placement);
    member.origin = {d.placement.frame.origin.x - mainOrigin.x, d.placement.frame.origin.y - mainOrigin.y};
    // Starting from the old modes keeps those saved for other native sizes, and keeps them all for
    // a display that is mirroring now.
    if (const auto old = oldMembers.find(static_cast<std::int64_t>(i)); old != oldMembers.end())
      member.modes = old->second->modes;
    member.isMain = d.placement.isMain;
    if (!d.placement.mirrorOf) {
      const auto size = nativeSize(d.modes);
      if (d.mode && size) member.modes.insert_or_assign(*size, SavedMode(*d.mode));
    } else {
      const DisplayID master = *d.placement.mirrorOf;
      member.mirrorOf = physicalIndex(master);
      // If virtual display 7 is main and physical display 3 mirrors it, 3 is remembered as main,
      // although the system does not report it so.
      if (!d.placement.isMain && virtualIDs.contains(master)) member.isMain = master == main->placement.id;
    }
    profile.members.push_back(std::move(member));
  }

  auto replaced = profiles.end();
  if (matched) {
    replaced = profiles.begin() + matched->profile;
  } else {
    // Displays that share one identity (identical monitors without serial numbers) never pair;
    // their desk still has one profile: the one with the same hardware keys.
    std::vector<std::string> keys;
    for (const auto& member : profile.members) keys.push_back(member.identity.hardwareKey);
    const auto wanted = sortedKeys(keys);
    replaced = std::find_if(profiles.begin(), profiles.end(), [&wanted](const DisplayProfile& candidate) {
      std::vector<std::string> candidateKeys;
      for (const auto& member : candidate.members) candidateKeys.push_back(member.identity.hardwareKey);
      return sortedKeys(candidateKeys) == wanted;
    });
  }
  // Erasing before appending keeps `replaced` valid and moves a recaptured desk to the most recent
  // end.
  if (replaced != profiles.end()) profiles.erase(replaced);
  profiles.push_back(std::move(profile));
  // With 25 profiles and a limit of 24, the single oldest one goes.
  if (profiles.size() > limit) profiles.erase(profiles.begin(), profiles.end() - static_cast<std::ptrdiff_t>(limit));
}

std::optional<RestorePlan> DisplayProfiles::plan(const std::vector<DisplayState>& states,
                                                 const std::set<DisplayID>& frozen) const {
  const auto matched = match(states);
  if (!matched) return std::nullopt;
  const DisplayProfile& remembered = profiles[static_cast<std::size_t>(matched->profile)];
  const auto displays = physical(states);

  std::set<DisplayID> virtualIDs;
  std::map<DisplayID, DisplayID> mirroring;  // the planned mirror map: display -> master
  for (const auto& state : states) {
    if (state.placement.isVirtual) virtualIDs.insert(state.placement.id);
    if (state.placement.mirrorOf) mirroring[state.placement.id] = *state.placement.mirrorOf;
  }
  std::map<DisplayID, const DisplayProfile::Member*> memberOf;
  std::map<std::int64_t, DisplayID> displayOf;
  for (const auto& [member, display] : matched->pairs) {
    const DisplayID id = displays[static_cast<std::size_t>(display)]->placement.id;
    memberOf[id] = &remembered.members[static_cast<std::size_t>(member)];
    displayOf[member] = id;
  }

  RestorePlan plan;
  for (const auto* d : displays) {
    const DisplayID id = d->placement.id;
    const auto& current = d->placement.mirrorOf;
    const auto member = memberOf.find(id);
    if (member == memberOf.end() || frozen.contains(id)) continue;
    // Its entry in `mirroring` stays too, so it receives neither an origin nor a mode below.
    if (current && virtualIDs.contains(*current)) continue;  // mirroring onto our own virtual displays stays
    const auto& wanted = member->second->mirrorOf;
    // A stored index that belongs to no paired member finds nothing here and is treated as no
    // mirroring.
    const auto master = wanted ? displayOf.find(*wanted) : displayOf.end();
    if (master != displayOf.end()) {
      if (current == master->second || frozen.contains(master->second)) continue;
      plan.mirrors.push_back(MirrorSetting{id, master->second});
      mirroring[id] = master->second;
    } else if (current) {
      plan.mirrors.push_back(MirrorSetting{id, std::nullopt});
      mirroring.erase(id);
    }
  }
  // Being stable, the partition keeps the order of the displays within both groups.
  std::stable_partition(plan.mirrors.begin(), plan.mirrors.end(),
                        [](const MirrorSetting& setting) { return !setting.master; });

  std::vector<const DisplayState*> remaining;
  for (const auto& state : states)
    if (!mirroring.contains(state.placement.id)) remaining.push_back(&state);

  std::map<DisplayID, Point> targets;
  for (const auto* r : remaining) {
    const DisplayID id = r->placement.id;
    if (const auto member = memberOf.find(id); member != memberOf.end()) {
      targets[id] = member->second->origin;
      continue;
    }
    // A virtual display that a remembered display mirrors takes that display's place.
    const auto mirror = std::find_if(displays.begin(), displays.end(),
                                     [id](const DisplayState* p) { return p->placement.mirrorOf == id; });
    const auto mirrorMember = mirror == displays.end() ? memberOf.end() : memberOf.find((*mirror)->placement.id);
    if (mirrorMember == memberOf.end()) {
      // Origins are all or nothing: one display without a known place drops them all, and then no
      // zero display is found below. Mirrors and modes are still planned.
      targets.clear();
      break;
    }
    targets[id] = mirrorMember->second->origin;
  }

  const DisplayState* main = firstMain(states);
  std::optional<DisplayID> zero;
  for (const auto* r : remaining) {
    const auto target = targets.find(r->placement.id);
    // Exact comparison works because capture subtracts the main display's origin from itself,
    // which gives exactly 0.
    if (target != targets.end() && target->second.x == 0 && target->second.y == 0) {
      zero = r->placement.id;
      break;
    }
  }
  if (main && zero) {
    const Point mainOrigin = main->placement.frame.origin;
    bool moved = false;
    for (const auto* r : remaining) {
      const auto target = targets.find(r->placement.id);
      if (target == targets.end()) continue;
      // Say A is main at 0,0 with B at 1920,0, and B was remembered as main with A at -1920,0. For
      // A, dx is 0 - 0 + 1920 = 1920, so the displays count as moved, and `changesMain` becomes
      // true because B is at zero. Differences under one point are ignored.
      const double dx = r->placement.frame.origin.x - mainOrigin.x - target->second.x;
      const double dy = r->placement.frame.origin.y - mainOrigin.y - target->second.y;
      if (std::fabs(dx) >= 1 || std::fabs(dy) >= 1) moved = true;
    }
    // A mirroring change brings the full set of origins along even when nothing has moved.
    if (moved || !plan.mirrors.empty()) {
      plan.origins = targets;
      plan.changesMain = *zero != main->placement.id;
    }
  }

  for (const auto* d : displays) {
    const DisplayID id = d->placement.id;
    const auto member = memberOf.find(id);
    // A display that mirrors now is skipped even if this plan ends its mirroring, so its mode can
    // only come from a later plan.
    if (member == memberOf.end() || frozen.contains(id) || d->placement.mirrorOf || mirroring.contains(id)) continue;
    const auto size = nativeSize(d->modes);
    if (!size) continue;
    const auto saved = member->second->modes.find(*size);
    if (saved == member->second->modes.end()) continue;
    if (d->mode && saved->second.matches(*d->mode)) continue;
    // Without a matching mode among those offered, the display gets no entry and keeps its mode.
    if (const auto mode = ConfigurationSnapshot::matchingMode(d->modes, saved->second)) plan.modes[id] = *mode;
  }
  return plan;
}

Json DisplayProfiles::toJson() const { return Json{{"profiles", json::encode(profiles)}}; }

DisplayProfiles DisplayProfiles::fromJson(const Json& value, std::size_t* skipped) {
  json::requireObject(value, "DisplayProfiles");
  const auto it = value.find("profiles");
  // A missing or null list fails the whole read, unlike a single unreadable profile within it.
  if (it == value.end() || it->is_null()) throw DecodingError("Missing value for key \"profiles\"");
  if (!it->is_array()) json::throwTypeMismatch("Array", *it);
  return DisplayProfiles{json::decodeEach<DisplayProfile>(*it, skipped)};
}

}  // namespace tarnivox

/*
 * Keeps hot-key handlers, hot-key registrations and event taps in three maps keyed by references
 * from one shared counter. The counter only grows, so map order is creation order and a reference
 * is not reused across the maps. Events are delivered from a list built by inserting at the front,
 * which puts the newest first. That list shares ownership of the callbacks, so one may remove
 * itself or others while it runs.
 */
#include "System/Keyboard/DeskKeyboard.hpp"

#include <algorithm>

#include "System/Keyboard/Accessibility.hpp"

namespace tarnivox {

std::int32_t DeskKeyboard::installHotKeyHandler(HotKeyHandler handler, Ref* ref) {
  if (desk_.isMissing("InstallEventHandler") || !handler || !ref) return paramErr;
  *ref = next_++;
  handlers_.emplace(*ref, std::make_shared<HotKeyHandler>(std::move(handler)));
  return noErr;
}

void DeskKeyboard::removeHotKeyHandler(Ref ref) { handlers_.erase(ref); }

std::int32_t DeskKeyboard::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id, Ref* ref) {
  if (desk_.isMissing("RegisterEventHotKey") || !ref) return paramErr;
  const auto heldElsewhere = desk_.read([&](const Desk& desk) {
    const auto& held = desk.keyboard.heldByOthers;
    return std::find(held.begin(), held.end(), std::pair(keyCode, modifiers)) != held.end();
  });
  // Our own registrations block a combination just as another application's do, whatever their id.
  // Key code and modifiers must both match exactly.
  const auto heldHere = std::any_of(hotKeys_.begin(), hotKeys_.end(), [&](const auto& entry) {
    return entry.second.keyCode == keyCode && entry.second.modifiers == modifiers;
  });
  if (heldElsewhere || heldHere) return eventHotKeyExistsErr;
  *ref = next_++;
  hotKeys_.emplace(*ref, Registration{keyCode, modifiers, id});
  desk_.record("hot key registered " + std::to_string(keyCode) + " " + std::to_string(modifiers));
  return noErr;
}

std::int32_t DeskKeyboard::unregisterHotKey(Ref ref) {
  const auto it = hotKeys_.find(ref);
  if (it == hotKeys_.end()) return eventHotKeyInvalidErr;
  // Journalled before the erase, which invalidates the iterator these values are read through.
  desk_.record("hot key unregistered " + std::to_string(it->second.keyCode) + " " +
               std::to_string(it->second.modifiers));
  hotKeys_.erase(it);
  return noErr;
}

// On failure the caller's value is left untouched; on success it is replaced, by an empty list if
// there are no shortcuts. A member missing from an entry stays missing, and values are passed on
// without a type check.
std::int32_t DeskKeyboard::copySymbolicHotKeys(std::optional<std::vector<Json>>& shortcuts) const {
  return desk_.read([&](const Desk& desk) {
    if (desk.keyboard.shortcutsUnreadable) return paramErr;
    shortcuts = std::vector<Json>();
    for (const auto& entry : desk.keyboard.systemShortcuts) {
      Json listed = Json::object();
      const auto copy = [&](const char* from, const char* to) {
        if (const auto it = entry.find(from); it != entry.end()) listed[to] = *it;
      };
      copy("enabled", "kHISymbolicHotKeyEnabled");
      copy("keyCode", "kHISymbolicHotKeyCode");
      copy("modifiers", "kHISymbolicHotKeyModifiers");
      shortcuts->push_back(std::move(listed));
    }
    return noErr;
  });
}

std::optional<std::int32_t> DeskKeyboard::pressHotKey(std::uint32_t keyCode, std::uint32_t modifiers) {
  // At most one registration can match, since registerHotKey refuses duplicates.
  const auto it = std::find_if(hotKeys_.begin(), hotKeys_.end(), [&](const auto& entry) {
    return entry.second.keyCode == keyCode && entry.second.modifiers == modifiers;
  });
  if (it == hotKeys_.end()) return std::nullopt;
  return sendHotKeyEvent(it->second.id);
}

// Any status other than eventNotHandledErr ends the delivery and is returned, so a handler
// answering paramErr also keeps older handlers from seeing the event. With no handlers the result
// is eventNotHandledErr.
std::int32_t DeskKeyboard::sendHotKeyEvent(std::optional<HotKeyID> id) {
  std::vector<std::shared_ptr<HotKeyHandler>> handlers;
  for (const auto& [ref, handler] : handlers_) handlers.insert(handlers.begin(), handler);
  for (const auto& handler : handlers) {
    const auto status = (*handler)(id);
    if (status != eventNotHandledErr) return status;
  }
  return eventNotHandledErr;
}

std::optional<DeskKeyboard::Ref> DeskKeyboard::createEventTap(std::uint64_t mask, TapCallback callback) {
  if (!callback || !Accessibility::isProcessTrusted(desk_)) return std::nullopt;
  const auto ref = next_++;
  taps_.emplace(ref, Tap{mask, std::make_shared<TapCallback>(std::move(callback))});
  desk_.record("event tap created");
  return ref;
}

void DeskKeyboard::enableTap(Ref tap, bool enable) {
  if (const auto it = taps_.find(tap); it != taps_.end()) it->second.enabled = enable;
}

bool DeskKeyboard::isTapEnabled(Ref tap) const {
  const auto it = taps_.find(tap);
  return it != taps_.end() && it->second.enabled;
}

void DeskKeyboard::invalidateTap(Ref tap) {
  if (taps_.erase(tap) > 0) desk_.record("event tap removed");
}

bool DeskKeyboard::postSystemDefined(std::int16_t subtype, std::int64_t data1, std::uint64_t flags, Point location) {
  Event event{systemDefined, subtype, data1, flags, location};
  std::vector<std::pair<Ref, std::shared_ptr<TapCallback>>> seeing;
  // A mask has one bit per event type; for type 14 the bit is 0x4000, and a tap without it is
  // passed over.
  for (const auto& [ref, tap] : taps_)
    if (tap.enabled && (tap.mask & (std::uint64_t{1} << systemDefined))) seeing.insert(seeing.begin(), {ref, tap.callback});
  for (const auto& [ref, callback] : seeing) {
    if (!isTapEnabled(ref)) continue;  // an earlier callback changed the taps
    auto passed = (*callback)(systemDefined, event);
    if (!passed) return false;
    // A tap may alter the event: older taps, and finally the system, get the altered version.
    event = *passed;
  }
  reachedSystem_.push_back(event);
  return true;
}

// Ignores the masks. All taps are switched off before the first callback runs, so a callback that
// enables its tap again in response leaves it enabled. The callbacks are collected first because
// they may change the map.
void DeskKeyboard::disableTaps(std::uint32_t type) {
  std::vector<std::shared_ptr<TapCallback>> told;
  for (auto& [ref, tap] : taps_) {
    if (!tap.enabled) continue;
    tap.enabled = false;
    told.push_back(tap.callback);
  }
  for (const auto& callback : told) (void)(*callback)(type, Event{type});
}

}  // namespace tarnivox

#pragma once
// The keyboard services of the simulated desk, on the main thread:
// - the hot-key service: an application installs one handler for hot-key-pressed events,
//   registers combinations under a (signature, id) pair and reads the system's own shortcuts;
//   a combination the process or another application (the desk file's "heldByOthers") already
//   holds is refused. Tests press combinations (`pressHotKey`) or send raw events.
// - event taps: a tap sees the system-defined events of its mask before the system does and may
//   swallow them; it cannot be created while the process is not trusted for Accessibility
//   (`Accessibility::isProcessTrusted`). Tests post media-key events (`postSystemDefined`) and
//   make the system disable the taps (`disableTaps`), as it does after a slow callback.
// Status codes are those of the system's event manager.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Common/Json.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class DeskKeyboard {
 public:
  static constexpr std::int32_t noErr = 0;
  static constexpr std::int32_t paramErr = -50;
  static constexpr std::int32_t eventNotHandledErr = -9874;
  static constexpr std::int32_t eventHotKeyExistsErr = -9878;
  static constexpr std::int32_t eventHotKeyInvalidErr = -9879;
  // Event types a tap sees.
  static constexpr std::uint32_t systemDefined = 14;
  static constexpr std::uint32_t tapDisabledByTimeout = 0xFFFFFFFE;
  static constexpr std::uint32_t tapDisabledByUserInput = 0xFFFFFFFF;

  explicit DeskKeyboard(DeskState& desk) : desk_(desk) {}
  DeskKeyboard(const DeskKeyboard&) = delete;
  DeskKeyboard& operator=(const DeskKeyboard&) = delete;

  DeskState& desk() const { return desk_; }

  // ---- Hot keys --------------------------------------------------------------------------------
  struct HotKeyID {
    std::uint32_t signature = 0;
    std::uint32_t id = 0;
    friend bool operator==(const HotKeyID&, const HotKeyID&) = default;
  };
  // Gets a hot-key-pressed event's identifier (nothing when the event carries none) and
  // answers a status: 0 handled, eventNotHandledErr not.
  using HotKeyHandler = std::function<std::int32_t(std::optional<HotKeyID>)>;
  using Ref = std::uint64_t;

  // Fails with paramErr when the desk lacks "InstallEventHandler".
  std::int32_t installHotKeyHandler(HotKeyHandler handler, Ref* ref);
  void removeHotKeyHandler(Ref ref);
  // Fails with eventHotKeyExistsErr for a combination held already, paramErr when the desk
  // lacks "RegisterEventHotKey".
  std::int32_t registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id, Ref* ref);
  std::int32_t unregisterHotKey(Ref ref);
  // The system's shortcuts as its list gives them; fails with paramErr when the list cannot be read.
  std::int32_t copySymbolicHotKeys(std::optional<std::vector<Json>>& shortcuts) const;
  std::size_t hotKeyCount() const { return hotKeys_.size(); }

  // The user presses a combination: its registration's event goes to the handlers, newest
  // first, until one handles it. Nothing when no registration holds the combination.
  std::optional<std::int32_t> pressHotKey(std::uint32_t keyCode, std::uint32_t modifiers);
  // A raw hot-key-pressed event with this identifier, or none (tests).
  std::int32_t sendHotKeyEvent(std::optional<HotKeyID> id);

  // ---- Event taps ------------------------------------------------------------------------------
  struct Event {
    std::uint32_t type = systemDefined;
    std::int16_t subtype = 0;
    std::int64_t data1 = 0;
    std::uint64_t flags = 0;  // the modifier flags
    Point location;           // global points
    friend bool operator==(const Event&, const Event&) = default;
  };
  // Gets the event's type and the event; answers the event to pass on, or nothing to swallow it.
  using TapCallback = std::function<std::optional<Event>(std::uint32_t type, const Event& event)>;

  // Nothing while the process is not trusted for Accessibility. A new tap is disabled.
  std::optional<Ref> createEventTap(std::uint64_t mask, TapCallback callback);
  void enableTap(Ref tap, bool enable);
  bool isTapEnabled(Ref tap) const;
  void invalidateTap(Ref tap);
  std::size_t tapCount() const { return taps_.size(); }

  // A system-defined event from the keyboard: the enabled taps of its type see it first, newest
  // first; true when it reached the system (no tap swallowed it).
  bool postSystemDefined(std::int16_t subtype, std::int64_t data1, std::uint64_t flags, Point location = {});
  // The system disables every enabled tap and tells each with `type`.
  void disableTaps(std::uint32_t type);
  // The events that reached the system, oldest first.
  const std::vector<Event>& reachedSystem() const { return reachedSystem_; }

 private:
  struct Registration {
    std::uint32_t keyCode;
    std::uint32_t modifiers;
    HotKeyID id;
  };
  struct Tap {
    std::uint64_t mask;
    std::shared_ptr<TapCallback> callback;
    bool enabled = false;
  };

  DeskState& desk_;
  Ref next_ = 1;
  std::map<Ref, std::shared_ptr<HotKeyHandler>> handlers_;
  std::map<Ref, Registration> hotKeys_;
  std::map<Ref, Tap> taps_;
  std::vector<Event> reachedSystem_;
};

}  // namespace tarnivox

#pragma once
// On Linux: an application's bundleID is its desktop entry's id ("org.gnome.Nautilus.desktop"), else WM_CLASS.
// One thing that happened, reported to the automation engine by an event source or by the
// presets model. Texts (hardware keys, bundle identifiers) compare by canonical equivalence.

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "Entities/Common/UnicodeText.hpp"
#include "Entities/Preset/DateComponents.hpp"
#include "Entities/Preset/OnlineDisplay.hpp"
#include "Entities/Restore/DisplayIdentity.hpp"

namespace tarnivox {

class AutomationEvent {
 public:
  // The set of connected displays or their modes may have changed.
  struct DisplaysChanged {
    std::optional<std::set<std::string>> old;  // hardware keys online before; absent at the first report
    std::set<std::string> new_;                // hardware keys online now
    std::vector<OnlineDisplay> displays;       // online displays with their current modes
    friend bool operator==(const DisplaysChanged& a, const DisplaysChanged& b);
  };
  struct AppActivated {
    std::string bundleID;
    friend bool operator==(const AppActivated& a, const AppActivated& b) {
      return unicode::canonicallyEqual(a.bundleID, b.bundleID);
    }
  };
  struct AppDeactivated {
    std::string bundleID;
    friend bool operator==(const AppDeactivated& a, const AppDeactivated& b) {
      return unicode::canonicallyEqual(a.bundleID, b.bundleID);
    }
  };
  // A tick at a minute boundary, and once more at wake: the local wall time.
  struct ClockTick {
    DateComponents now;
    friend bool operator==(const ClockTick&, const ClockTick&) = default;
  };
  struct PowerSource {
    bool onBattery = false;
    friend bool operator==(const PowerSource&, const PowerSource&) = default;
  };
  struct Focus {
    bool isOn = false;
    friend bool operator==(const Focus&, const Focus&) = default;
  };
  // All screens went to sleep or woke.
  struct Screens {
    bool asleep = false;
    friend bool operator==(const Screens&, const Screens&) = default;
  };
  // The sleep state of each online display (true = asleep).
  struct DisplaysAsleep {
    std::unordered_map<DisplayIdentity, bool> states;
    friend bool operator==(const DisplaysAsleep&, const DisplaysAsleep&) = default;
  };

  using Payload =
      std::variant<DisplaysChanged, AppActivated, AppDeactivated, ClockTick, PowerSource, Focus, Screens, DisplaysAsleep>;

  template <class T>
    requires std::is_constructible_v<Payload, T>
  AutomationEvent(T payload) : payload_(std::move(payload)) {}

  static AutomationEvent displaysChanged(std::optional<std::set<std::string>> old, std::set<std::string> new_,
                                         std::vector<OnlineDisplay> displays) {
    return DisplaysChanged{std::move(old), std::move(new_), std::move(displays)};
  }
  static AutomationEvent appActivated(std::string bundleID) { return AppActivated{std::move(bundleID)}; }
  static AutomationEvent appDeactivated(std::string bundleID) { return AppDeactivated{std::move(bundleID)}; }
  static AutomationEvent clock(DateComponents now) { return ClockTick{now}; }
  static AutomationEvent powerSource(bool onBattery) { return PowerSource{onBattery}; }
  static AutomationEvent focus(bool isOn) { return Focus{isOn}; }
  static AutomationEvent screens(bool asleep) { return Screens{asleep}; }
  static AutomationEvent displaysAsleep(std::unordered_map<DisplayIdentity, bool> states) {
    return DisplaysAsleep{std::move(states)};
  }

  const Payload& payload() const { return payload_; }
  template <class T>
  const T* as() const { return std::get_if<T>(&payload_); }

  friend bool operator==(const AutomationEvent&, const AutomationEvent&) = default;

 private:
  Payload payload_;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::AutomationEvent> {
  std::size_t operator()(const tarnivox::AutomationEvent& event) const noexcept;
};

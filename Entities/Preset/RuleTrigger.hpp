#pragma once
// On Linux: an application's bundleID is its desktop entry's id ("org.gnome.Nautilus.desktop"), else WM_CLASS.
// The event that fires a rule: one of nine kinds, each with its payload. Hardware keys and
// bundle identifiers compare by canonical equivalence.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "Entities/Common/Json.hpp"
#include "Entities/Common/UnicodeText.hpp"
#include "Entities/Display/ModeCondition.hpp"
#include "Entities/Restore/DisplayIdentity.hpp"

namespace tarnivox {

class RuleTrigger {
 public:
  enum class Kind {
    displayConnected,
    displayDisconnected,
    displayMode,
    appActivated,
    schedule,
    powerSource,
    focus,
    screensSleep,
    displaySleep,
  };

  struct DisplayConnected {
    std::string hardwareKey;
    friend bool operator==(const DisplayConnected& a, const DisplayConnected& b) {
      return unicode::canonicallyEqual(a.hardwareKey, b.hardwareKey);
    }
  };
  struct DisplayDisconnected {
    std::string hardwareKey;
    friend bool operator==(const DisplayDisconnected& a, const DisplayDisconnected& b) {
      return unicode::canonicallyEqual(a.hardwareKey, b.hardwareKey);
    }
  };
  // The display's mode starts (entered) or stops satisfying the condition.
  struct DisplayModeChange {
    DisplayIdentity display;
    ModeCondition condition;
    bool entered = true;
    friend bool operator==(const DisplayModeChange&, const DisplayModeChange&) = default;
  };
  struct AppActivated {
    std::string bundleID;
    friend bool operator==(const AppActivated& a, const AppActivated& b) {
      return unicode::canonicallyEqual(a.bundleID, b.bundleID);
    }
  };
  // Local wall time hour:minute on one of the weekdays (1 = Sunday … 7 = Saturday); none: every day.
  struct Schedule {
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::set<std::int64_t> weekdays;
    friend bool operator==(const Schedule&, const Schedule&) = default;
  };
  struct PowerSource {
    bool onBattery = false;
    friend bool operator==(const PowerSource&, const PowerSource&) = default;
  };
  struct Focus {
    bool isOn = false;
    friend bool operator==(const Focus&, const Focus&) = default;
  };
  struct ScreensSleep {
    bool asleep = false;
    friend bool operator==(const ScreensSleep&, const ScreensSleep&) = default;
  };
  struct DisplaySleep {
    DisplayIdentity display;
    bool asleep = false;
    friend bool operator==(const DisplaySleep&, const DisplaySleep&) = default;
  };

  // Alternatives in the order of Kind.
  using Payload = std::variant<DisplayConnected, DisplayDisconnected, DisplayModeChange, AppActivated, Schedule,
                               PowerSource, Focus, ScreensSleep, DisplaySleep>;

  // From any one payload.
  template <class T>
    requires std::is_constructible_v<Payload, T>
  RuleTrigger(T payload) : payload_(std::move(payload)) {}

  static RuleTrigger displayConnected(std::string hardwareKey) { return DisplayConnected{std::move(hardwareKey)}; }
  static RuleTrigger displayDisconnected(std::string hardwareKey) {
    return DisplayDisconnected{std::move(hardwareKey)};
  }
  static RuleTrigger displayMode(DisplayIdentity display, ModeCondition condition, bool entered) {
    return DisplayModeChange{std::move(display), condition, entered};
  }
  static RuleTrigger appActivated(std::string bundleID) { return AppActivated{std::move(bundleID)}; }
  static RuleTrigger schedule(std::int64_t hour, std::int64_t minute, std::set<std::int64_t> weekdays = {}) {
    return Schedule{hour, minute, std::move(weekdays)};
  }
  static RuleTrigger powerSource(bool onBattery) { return PowerSource{onBattery}; }
  static RuleTrigger focus(bool isOn) { return Focus{isOn}; }
  static RuleTrigger screensSleep(bool asleep) { return ScreensSleep{asleep}; }
  static RuleTrigger displaySleep(DisplayIdentity display, bool asleep) {
    return DisplaySleep{std::move(display), asleep};
  }

  Kind kind() const { return static_cast<Kind>(payload_.index()); }
  const Payload& payload() const { return payload_; }
  // The payload when the trigger is of that kind, else null.
  template <class T>
  const T* as() const { return std::get_if<T>(&payload_); }

  friend bool operator==(const RuleTrigger&, const RuleTrigger&) = default;

  // An object with one member named after the kind, holding the payload's fields.
  Json toJson() const;
  static RuleTrigger fromJson(const Json& value);

 private:
  Payload payload_;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::RuleTrigger> {
  std::size_t operator()(const tarnivox::RuleTrigger& trigger) const noexcept;
};

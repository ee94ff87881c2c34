#pragma once
// The brightness control of a panel whose brightness the system itself drives (a built-in
// panel), as the simulated desk describes it, and the observers registered for its changes.

#include <cstdint>
#include <optional>

#include "Entities/Common/Json.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

struct PanelBrightness {
  float level = 0.75f;      // as the system reports it; the desk may give any finite number
  bool canChange = true;    // false: the system says the level cannot be changed
  std::int32_t getStatus = 0;  // non-zero: reading fails with this status
  std::int32_t setStatus = 0;  // non-zero: setting fails with this status

  friend bool operator==(const PanelBrightness&, const PanelBrightness&) = default;

  // {"level": number, "canChange": bool, "getStatus": int, "setStatus": int}, all optional.
  static PanelBrightness fromJson(const Json& value);
};

// A registration for brightness change notifications, with the shape of a notification-centre
// callback (centre, observer, name, object, user info).
struct PanelBrightnessObserver {
  using Callback = void (*)(void* center, void* observer, const char* name, const void* object, const void* userInfo);
  DisplayID display = 0;
  void* observer = nullptr;
  Callback callback = nullptr;
  friend bool operator==(const PanelBrightnessObserver&, const PanelBrightnessObserver&) = default;
};

}  // namespace tarnivox

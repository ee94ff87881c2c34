#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarnivox {

// How a display's brightness is driven. A display without any backend is an absent
// std::optional<BrightnessBackend>, never a case.
class BrightnessBackend {
 public:
  enum Case : std::uint8_t {
    hardware,  // the system's own control of a built-in panel
    ddc,       // the monitor's brightness over DDC/CI
    software,  // dimming by the display's gamma table
    pending,   // not known yet: DDC/CI has not been probed
  };

  constexpr BrightnessBackend(Case value) : case_(value) {}  // NOLINT: cases convert implicitly
  constexpr operator Case() const { return case_; }          // NOLINT: allows switch and ==

  // One online display and the backend it would get now.
  struct OnlineRoute;

  // A virtual display gets none; a built-in panel `hardware`; otherwise `pending` until DDC/CI
  // has been probed (`hasDDC` absent), then `ddc` or `software`.
  static std::optional<BrightnessBackend> route(bool hasHardware, std::optional<bool> hasDDC, bool isVirtual);

  // The hardware keys of displays dimmed in software: `remembered` updated by the online
  // displays in order. A pending display keeps what was remembered; keys of displays that are
  // not online are never removed.
  static std::set<std::string> softwareKeys(const std::set<std::string>& remembered,
                                            const std::vector<OnlineRoute>& online);

 private:
  Case case_;
};

struct BrightnessBackend::OnlineRoute {
  std::string key;  // hardware key
  std::optional<BrightnessBackend> route;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::BrightnessBackend> {
  std::size_t operator()(tarnivox::BrightnessBackend backend) const noexcept {
    return std::hash<int>{}(static_cast<int>(static_cast<tarnivox::BrightnessBackend::Case>(backend)));
  }
};

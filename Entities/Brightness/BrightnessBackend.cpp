/*
 * Picks a display's backend from what is known about it, and carries the set of software-dimmed
 * displays forward.
 */
#include "Entities/Brightness/BrightnessBackend.hpp"

namespace tarnivox {

std::optional<BrightnessBackend> BrightnessBackend::route(bool hasHardware, std::optional<bool> hasDDC, bool isVirtual) {
  if (isVirtual) return std::nullopt;
  if (hasHardware) return hardware;
  // Tests only whether the probe has answered; a present false goes on to `software`.
  if (!hasDDC) return pending;
  return *hasDDC ? ddc : software;
}

std::set<std::string> BrightnessBackend::softwareKeys(const std::set<std::string>& remembered,
                                                      const std::vector<OnlineRoute>& online) {
  std::set<std::string> keys = remembered;
  for (const auto& display : online) {
    if (display.route == software) {
      keys.insert(display.key);
    } else if (display.route != pending) {
      // An absent route differs from `pending` too, so its key is erased as well.
      keys.erase(display.key);
    }
  }
  return keys;
}

}  // namespace tarnivox

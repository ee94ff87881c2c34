#pragma once
#include <stdexcept>

namespace tarnivox {

enum class LoginItemStatus { off, on, requiresApproval };

// Opening the application at login.
class LoginItemService {
 public:
  virtual ~LoginItemService() = default;

  // Read afresh from the system at every call.
  virtual LoginItemStatus status() const = 0;
  // Both throw std::runtime_error with the system's error.
  virtual void registerItem() = 0;
  virtual void unregisterItem() = 0;
  // Opens the system's login-items settings.
  virtual void openSystemSettings() = 0;
};

}  // namespace tarnivox

#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tarnivox {

// Secrets of the application (the HTTP interface's bearer token), kept apart from the settings
// so that they never reach the settings file, its export or the log.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The secret stored under `item`; nothing when there is none. Throws std::runtime_error when
  // the store cannot be read.
  virtual std::optional<std::string> secret(std::string_view item) const = 0;
  // Stores or replaces it. Throws std::runtime_error when it cannot be written.
  virtual void setSecret(std::string_view item, const std::string& secret) = 0;
};

}  // namespace tarnivox

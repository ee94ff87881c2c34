#pragma once
// Secrets as files that only the user can read: one file per item, mode 0600, in a folder of
// mode 0700 (by default <config>/io.tarnivox.Tarnivox/credentials). Item names are plain words
// (letters, digits, '.', '-', '_'); anything else is refused rather than turned into a path.

#include <filesystem>

#include "Entities/Services/Credentials/CredentialStore.hpp"

namespace tarnivox {

class FileCredentialStore : public CredentialStore {
 public:
  explicit FileCredentialStore(std::filesystem::path folder = defaultFolder());

  static std::filesystem::path defaultFolder();

  std::optional<std::string> secret(std::string_view item) const override;
  void setSecret(std::string_view item, const std::string& secret) override;

 private:
  std::filesystem::path fileOf(std::string_view item) const;

  std::filesystem::path folder_;
};

}  // namespace tarnivox

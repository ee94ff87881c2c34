#pragma once
// Display override files: read from the writable or the system folder; installed or removed in
// the writable folder by a privileged step after the administrator prompt.

#include <QTemporaryFile>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/DisplayOverrideFiles.hpp"
#include "System/Overrides/AdministratorPrompt.hpp"
#include "System/Overrides/OverrideFolders.hpp"

namespace tarnivox {

class LibraryDisplayOverrides : public DisplayOverrideFiles {
 public:
  // The sentence of the administrator prompt.
  static constexpr std::string_view promptText = "Tarnivox меняет настройки монитора в macOS.";

  explicit LibraryDisplayOverrides(DeskState& desk) : folders_(desk), prompt_(desk) {}

  std::optional<Bytes> read(const std::string& relativePath, bool system) const override;
  QCoro::Task<void> write(std::optional<Bytes> data, std::string relativePath) override;

  // "DisplayVendorID-<hex>/DisplayProductID-<hex>" with lower-case digits, and nothing else.
  static bool isAcceptablePath(std::string_view relativePath);

 private:
  OverrideFolders folders_;
  AdministratorPrompt prompt_;
  Logger logger_{"DisplayOverrides"};
};

}  // namespace tarnivox

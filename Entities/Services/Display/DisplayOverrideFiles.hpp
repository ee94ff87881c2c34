#pragma once
#include <optional>
#include <string>

#include <QCoroTask>

#include "Entities/Common/Base64.hpp"

namespace tarnivox {

// Default-resolution override files under the overrides folder. Paths are relative:
// "DisplayVendorID-<hex>/DisplayProductID-<hex>", lower-case hexadecimal.
class DisplayOverrideFiles {
 public:
  virtual ~DisplayOverrideFiles() = default;

  // From the writable folder, or the system's read-only one when `system`; nothing when absent.
  virtual std::optional<Bytes> read(const std::string& relativePath, bool system) const = 0;
  // Writes (or, without data, deletes) with administrator rights. Refuses any other path form.
  // Throws when refused, declined or failed.
  virtual QCoro::Task<void> write(std::optional<Bytes> data, std::string relativePath) = 0;
};

}  // namespace tarnivox

/*
 * Keeps one shared reading of the connectors behind a mutex; an empty pointer makes the next
 * question read sysfs.
 */
#include "Linux/DRM/DRMConnectorSnapshot.hpp"

#include <utility>

namespace tarnivox {

DRMConnectorSnapshot::DRMConnectorSnapshot(std::filesystem::path sysfsRoot) : root_(std::move(sysfsRoot)) {}

DRMConnectorSnapshot::Connectors DRMConnectorSnapshot::connectors() const {
  std::lock_guard lock(mutex_);
  if (!connectors_) connectors_ = std::make_shared<const std::vector<DRMConnector>>(readDRMConnectors(root_));
  return connectors_;
}

void DRMConnectorSnapshot::markStale() {
  std::lock_guard lock(mutex_);
  connectors_.reset();
}

// The mutex is taken twice, so another thread's question may do the reading in between; this call
// then returns that one.
DRMConnectorSnapshot::Connectors DRMConnectorSnapshot::reread() {
  markStale();
  return connectors();
}

}  // namespace tarnivox

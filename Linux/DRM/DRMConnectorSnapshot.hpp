#pragma once
// The DRM connectors as last read, for every question about them: the display list, the built-in
// panel, the external monitors' EDIDs and the DDC/CI adapters. Reading sysfs costs a few files a
// connector and a docking station brings a dozen or more, so the tree is read once per change the
// kernel announces, never once per question: the first question reads it, and then only the
// question after a markStale() (a hot-plug notice; a burst of them is one reading) or an explicit
// reread() does. Any thread; a reading holds the others' questions until it ends.

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "Linux/DRM/DRMConnectors.hpp"

namespace tarnivox {

class DRMConnectorSnapshot {
 public:
  using Connectors = std::shared_ptr<const std::vector<DRMConnector>>;

  // Reads nothing until the first question.
  explicit DRMConnectorSnapshot(std::filesystem::path sysfsRoot);
  DRMConnectorSnapshot(const DRMConnectorSnapshot&) = delete;
  DRMConnectorSnapshot& operator=(const DRMConnectorSnapshot&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // The connectors of the last reading, read first when there is none since the last markStale().
  Connectors connectors() const;
  // The next question reads the connectors again.
  void markStale();
  // Reads the connectors now.
  Connectors reread();

 private:
  std::filesystem::path root_;
  mutable std::mutex mutex_;
  mutable Connectors connectors_;  // none: to be read
};

}  // namespace tarnivox

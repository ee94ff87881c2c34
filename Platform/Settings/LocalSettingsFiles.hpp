#pragma once
// The settings export's and import's files on the local file system. An import reads only a
// regular file, and no more of it than the archive may hold, so that a device, a pipe or a huge
// file cannot hang or exhaust the application; an export replaces its target atomically.

#include "Entities/Services/Settings/SettingsFiles.hpp"

namespace tarnivox {

class LocalSettingsFiles : public SettingsFiles {
 public:
  std::string read(const QString& path, std::size_t limit) override;
  void write(const QString& path, const std::string& bytes) override;
};

}  // namespace tarnivox

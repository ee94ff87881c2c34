#pragma once
#include <QString>

#include <cstddef>
#include <string>

namespace tarnivox {

// The files the user picks for the settings export and import.
class SettingsFiles {
 public:
  virtual ~SettingsFiles() = default;
  // The whole file. Throws std::runtime_error when it cannot be read, is not a regular file or
  // holds more than `limit` bytes; nothing past the limit is read.
  virtual std::string read(const QString& path, std::size_t limit) = 0;
  // Replaces the file whole or not at all. Throws std::runtime_error; the previous file stays.
  virtual void write(const QString& path, const std::string& bytes) = 0;
};

}  // namespace tarnivox

#pragma once
// A folder of its own for a target whose reader takes files: in memory (/dev/shm) where there is
// one, so that thousands of inputs a second do not wait on a disk; left behind for the system's
// clean-up of temporary folders.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tarnivox::fuzzing {

inline std::filesystem::path scratchFolder(const char* name) {
  std::error_code code;
  const char* base = std::filesystem::is_directory("/dev/shm", code) ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/" + name + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

}  // namespace tarnivox::fuzzing

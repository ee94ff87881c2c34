#pragma once
#include <filesystem>
#include <system_error>

namespace tarnivox::testing {

// The absolute path of a source file named by __FILE__. ccache may hand the compiler paths
// relative to the build folder (so clones in other folders share its results); those are
// resolved against the build folder that holds the running test executable.
inline std::filesystem::path sourcePath(const char* file) {
  std::filesystem::path path(file);
  if (path.is_absolute()) return path;
  std::error_code error;
  std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  while (!folder.empty() && !std::filesystem::exists(folder / "CMakeCache.txt", error)) {
    if (folder == folder.root_path()) break;
    folder = folder.parent_path();
  }
  return (folder / path).lexically_normal();
}

}  // namespace tarnivox::testing

#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tarnivox::testing {

// The build folder that holds the running test executable (the nearest folder above it with a
// CMakeCache.txt), empty when there is none.
inline std::filesystem::path buildFolder() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  while (!folder.empty() && !std::filesystem::exists(folder / "CMakeCache.txt", error)) {
    if (folder == folder.root_path()) return {};
    folder = folder.parent_path();
  }
  return folder;
}

// The source tree that build folder was configured from, as its cache records it.
inline std::filesystem::path sourceFolder(const std::filesystem::path& build) {
  std::ifstream cache(build / "CMakeCache.txt");
  const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
  for (std::string line; std::getline(cache, line);)
    if (line.starts_with(key)) return std::filesystem::path(line.substr(key.size()));
  return {};
}

// The path of a source file named by __FILE__, in the source tree of the running build.
// The compiler cache shares objects between clones in other folders, so __FILE__ may name the
// folder of whichever clone compiled the object first (absolute), or a path relative to the build
// folder. Either is taken back to this build's own source tree: a relative path is resolved
// against the build folder, and an absolute one outside the tree keeps the longest tail that
// names a file inside it.
inline std::filesystem::path sourcePath(const char* file) {
  const std::filesystem::path path(file);
  const auto build = buildFolder();
  if (!path.is_absolute()) return build.empty() ? path : (build / path).lexically_normal();
  const auto source = sourceFolder(build);
  if (source.empty()) return path;
  const auto inside = path.lexically_relative(source);
  if (!inside.empty() && *inside.begin() != "..") return path;
  std::error_code error;
  auto component = path.begin();
  for (++component; component != path.end(); ++component) {
    std::filesystem::path tail;
    for (auto it = component; it != path.end(); ++it) tail /= *it;
    if (std::filesystem::exists(source / tail, error)) return source / tail;
  }
  return path;
}

}  // namespace tarnivox::testing

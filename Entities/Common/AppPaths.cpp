#include "Entities/Common/AppPaths.hpp"

#include <cstdlib>
#include <optional>
#include <string>

#include "Entities/Common/AppIdentity.hpp"

namespace tarnivox {

namespace {

namespace fs = std::filesystem;

// "/a//b/./c/" is "/a/b/c"; the root stays "/".
fs::path cleaned(const fs::path& path) {
  auto out = path.lexically_normal();
  if (out.has_relative_path() && !out.has_filename()) out = out.parent_path();
  return out;
}

// A base folder named by the environment: absolute paths only.
std::optional<fs::path> baseFolder(const AppPaths::Environment& environment, const char* variable) {
  const char* value = environment(variable);
  if (!value || value[0] != '/') return std::nullopt;
  return cleaned(value);
}

}  // namespace

AppPaths AppPaths::of(const Environment& environment) {
  const std::string id(AppIdentity::identifier);
  const char* home = environment("HOME");
  AppPaths paths;
  paths.home = cleaned(home && home[0] ? home : "/");
  paths.config = baseFolder(environment, "XDG_CONFIG_HOME").value_or(paths.home / ".config") / id;
  paths.data = baseFolder(environment, "XDG_DATA_HOME").value_or(paths.home / ".local/share") / id;
  paths.state = baseFolder(environment, "XDG_STATE_HOME").value_or(paths.home / ".local/state") / id;
  const auto runtime = baseFolder(environment, "XDG_RUNTIME_DIR");
  paths.runtime = runtime ? *runtime / id : paths.data;
  return paths;
}

AppPaths AppPaths::current() {
  return of([](const char* variable) { return std::getenv(variable); });
}

}  // namespace tarnivox

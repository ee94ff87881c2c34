// The application's folders as plain strings. Nothing here may use std::filesystem: `tvx` links
// this file and must stay free of that library.
#include "Entities/Common/AppPaths.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/AppIdentity.hpp"

namespace tarnivox {

namespace {

// `base` and `name` with a separator between them unless `base` ends in one (being cleaned, it
// does only when it is the root).
std::string joined(std::string_view base, std::string_view name) {
  std::string out(base);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

// A base folder named by the environment: absolute paths only.
std::optional<std::string> baseFolder(const AppPaths::Environment& environment, const char* variable) {
  const char* value = environment(variable);
  if (!value || value[0] != '/') return std::nullopt;
  return AppFolderTexts::cleaned(value);
}

}  // namespace

std::string AppFolderTexts::cleaned(std::string_view path) {
  // The root written with several separators stays as written, as the library keeps it.
  if (path.find_first_not_of('/') == std::string_view::npos) return std::string(path);
  const bool absolute = path.front() == '/';
  std::vector<std::string_view> steps;
  for (std::size_t start = 0; start < path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view step = path.substr(start, end - start);
    start = end + 1;
    if (step.empty() || step == ".") continue;
    if (step == ".." && !steps.empty() && steps.back() != "..") {
      steps.pop_back();
    } else if (step != ".." || !absolute) {
      steps.push_back(step);
    }
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) out += '/';
    out += steps[i];
  }
  return out.empty() ? "." : out;
}

AppFolderTexts AppFolderTexts::of(const AppPaths::Environment& environment) {
  const std::string_view id = AppIdentity::identifier;
  const char* home = environment("HOME");
  AppFolderTexts folders;
  folders.home = cleaned(home && home[0] ? home : "/");
  folders.config = joined(baseFolder(environment, "XDG_CONFIG_HOME").value_or(joined(folders.home, ".config")), id);
  folders.data = joined(baseFolder(environment, "XDG_DATA_HOME").value_or(joined(folders.home, ".local/share")), id);
  folders.state = joined(baseFolder(environment, "XDG_STATE_HOME").value_or(joined(folders.home, ".local/state")), id);
  const auto runtime = baseFolder(environment, "XDG_RUNTIME_DIR");
  folders.runtime = runtime ? joined(*runtime, id) : folders.data;
  return folders;
}

AppFolderTexts AppFolderTexts::current() {
  return of([](const char* variable) { return std::getenv(variable); });
}

}  // namespace tarnivox

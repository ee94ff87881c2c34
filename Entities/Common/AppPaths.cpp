/*
 * Turns the text folders from AppFolderTexts into file-system paths.
 */
#include "Entities/Common/AppPaths.hpp"

#include <cstdlib>

namespace tarnivox {

AppPaths AppPaths::of(const Environment& environment) {
  auto folders = AppFolderTexts::of(environment);
  // Filled by position, so this order must match the order of the fields in AppPaths.
  return {std::move(folders.home), std::move(folders.config), std::move(folders.data), std::move(folders.state),
          std::move(folders.runtime)};
}

AppPaths AppPaths::current() {
  return of([](const char* variable) { return std::getenv(variable); });
}

}  // namespace tarnivox

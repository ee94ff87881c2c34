/*
 * Looks the display up among the desk's current screens before asking the workspace for its
 * picture; an unlisted display yields nothing.
 */
#include "Platform/Display/WorkspaceDesktopPictures.hpp"

#include "System/Screens/ScreenList.hpp"
#include "System/Workspace/Workspace.hpp"

namespace tarnivox {

std::optional<std::string> WorkspaceDesktopPictures::pictureFile(DisplayID display) const {
  for (const auto& screen : ScreenList(desk_).screens()) {
    if (screen.displayID != display) continue;
    return workspace_.desktopImageFile(display);
  }
  return std::nullopt;
}

}  // namespace tarnivox

#pragma once
// On Linux: the simulated desk's desktop pictures, still used there; no desktop's wallpaper is read.
// The desktop pictures of the desk's screens: the screen list finds the display's screen, the
// workspace names its picture.

#include "Entities/Services/Display/DesktopPictures.hpp"

namespace tarnivox {

class DeskState;
class Workspace;

class WorkspaceDesktopPictures : public DesktopPictures {
 public:
  WorkspaceDesktopPictures(DeskState& desk, const Workspace& workspace) : desk_(desk), workspace_(workspace) {}

  std::optional<std::string> pictureFile(DisplayID display) const override;

 private:
  DeskState& desk_;
  const Workspace& workspace_;
};

}  // namespace tarnivox

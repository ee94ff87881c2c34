#pragma once
// The two folders of display override files on the simulated desk (the writable one and the
// system's read-only copies) and the owner installed files get.

#include <unistd.h>

#include <string>

#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class OverrideFolders {
 public:
  explicit OverrideFolders(DeskState& desk) : desk_(desk) {}
  std::string root() const { return desk_.read([](const Desk& desk) { return desk.overridesRoot; }); }
  std::string systemRoot() const { return desk_.read([](const Desk& desk) { return desk.systemOverridesRoot; }); }
  // "user:group" for chown: the desk's administrator is the user running it.
  static std::string fileOwner() { return std::to_string(getuid()) + ":" + std::to_string(getgid()); }

 private:
  DeskState& desk_;
};

}  // namespace tarnivox

#pragma once
// The two folders of display override files on the simulated desk: the writable one and the
// system's read-only copies.

#include <string>

#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class OverrideFolders {
 public:
  explicit OverrideFolders(DeskState& desk) : desk_(desk) {}
  std::string root() const { return desk_.read([](const Desk& desk) { return desk.overridesRoot; }); }
  std::string systemRoot() const { return desk_.read([](const Desk& desk) { return desk.systemOverridesRoot; }); }

 private:
  DeskState& desk_;
};

}  // namespace tarnivox

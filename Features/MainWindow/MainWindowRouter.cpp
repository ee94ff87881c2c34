/*
 * Holds the chosen section and brings the window up by the hook or the caller's functions.
 */
#include "Features/MainWindow/MainWindowRouter.hpp"

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

void MainWindowRouter::setSection(std::optional<MainSection> section) {
  assignIfChanged(section_, section, [&] { emit sectionChanged(); });
}

void MainWindowRouter::show(MainSection section, const OpenWindow& openWindow) {
  setSection(section);
  if (open) {
    open();
    return;
  }
  // Either function may be empty and is then skipped.
  if (openWindow.activate) openWindow.activate();
  if (openWindow.open) openWindow.open(windowID);
}

}  // namespace tarnivox

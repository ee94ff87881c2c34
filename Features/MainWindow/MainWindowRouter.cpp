#include "Features/MainWindow/MainWindowRouter.hpp"

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

void MainWindowRouter::setSection(std::optional<MainSection> section) {
  assignIfChanged(section_, section, [&] { emit sectionChanged(); });
}

}  // namespace tarnivox

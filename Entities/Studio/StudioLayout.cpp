/*
 * Turns a layout into a grid of columns and rows and works out which tile carries the Dock. The
 * Dock checks and the default main tile derive from columns() and rows(), so a case not handled
 * there counts as 2 by 1.
 */
#include "Entities/Studio/StudioLayout.hpp"

namespace tarnivox {

std::optional<StudioLayout> StudioLayout::fromRawValue(std::string_view text) {
  for (const auto layout : allCases)
    if (StudioLayout(layout).rawValue() == text) return StudioLayout(layout);
  return std::nullopt;
}

std::string_view StudioLayout::rawValue() const {
  switch (case_) {
    case two: return "two";
    case three: return "three";
    case grid: return "grid";
  }
  return "two";
}

int StudioLayout::columns() const { return case_ == three ? 3 : 2; }

int StudioLayout::rows() const { return case_ == grid ? 2 : 1; }

int StudioLayout::count() const { return columns() * rows(); }

int StudioLayout::mainColumn(DockEdge dockEdge) const {
  switch (dockEdge) {
    // Rounds down: two columns give 0, three give the middle one, 1.
    case DockEdge::bottom: return (columns() - 1) / 2;
    case DockEdge::left: return 0;
    case DockEdge::right: return columns() - 1;
  }
  return 0;
}

bool StudioLayout::canHostDock(int tile, DockEdge dockEdge) const {
  if (tile < 0 || tile >= count()) return false;
  switch (dockEdge) {
    case DockEdge::bottom: return tile / columns() == rows() - 1;
    case DockEdge::left: return tile % columns() == 0;
    case DockEdge::right: return tile % columns() == columns() - 1;
  }
  return false;
}

int StudioLayout::mainTile(DockEdge dockEdge, std::optional<int> choice) const {
  // An unsuitable choice is dropped silently: in grid with a right Dock, 0 gives (2 - 1) * 2 + 1 =
  // 3.
  if (choice && canHostDock(*choice, dockEdge)) return *choice;
  return (rows() - 1) * columns() + mainColumn(dockEdge);
}

}  // namespace tarnivox

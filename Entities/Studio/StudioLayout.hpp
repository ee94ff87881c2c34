#pragma once
// How the studio splits one wide display into tiles, numbered from 0 in row-major order, and
// which tile can carry the Dock and so become the main display.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Entities/Studio/DockEdge.hpp"

namespace tarnivox {

class StudioLayout {
 public:
  enum Case : std::uint8_t { two, three, grid };

  static constexpr std::array<Case, 3> allCases{two, three, grid};

  constexpr StudioLayout(Case value) : case_(value) {}  // NOLINT: cases convert implicitly
  constexpr operator Case() const { return case_; }     // NOLINT: allows switch and ==

  // Exact, case-sensitive: "two", "three", "grid".
  static std::optional<StudioLayout> fromRawValue(std::string_view text);
  std::string_view rawValue() const;

  int columns() const;
  int rows() const;
  int count() const;

  // The column the Dock's default tile lies in.
  int mainColumn(DockEdge dockEdge) const;
  // Whether the tile lies on the edge of the tile block where the Dock sits.
  bool canHostDock(int tile, DockEdge dockEdge) const;
  // The user's choice when it can host the Dock, else the bottom-row tile at the main column.
  int mainTile(DockEdge dockEdge, std::optional<int> choice) const;

 private:
  Case case_;
};

}  // namespace tarnivox

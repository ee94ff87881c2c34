/*
 * Maps the Dock's screen edge to its text and back; the way back tries the edges in kAllDockEdges,
 * so a new edge has to be added there as well as to the switch.
 */
#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace tarnivox {

// The screen edge the system Dock sits on.
enum class DockEdge { bottom, left, right };

inline constexpr std::array<DockEdge, 3> kAllDockEdges{DockEdge::bottom, DockEdge::left, DockEdge::right};

constexpr std::string_view rawValue(DockEdge edge) {
  switch (edge) {
    case DockEdge::bottom: return "bottom";
    case DockEdge::left: return "left";
    case DockEdge::right: return "right";
  }
  return "bottom";
}

// Exact, case-sensitive.
constexpr std::optional<DockEdge> dockEdgeFromRawValue(std::string_view text) {
  for (const auto edge : kAllDockEdges)
    if (rawValue(edge) == text) return edge;
  return std::nullopt;
}

}  // namespace tarnivox

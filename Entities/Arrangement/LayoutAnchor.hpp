#pragma once
// That a display sits against one side of a neighbouring display, and where along that side.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct LayoutAnchor {
  // The side of the neighbour that the display sits against.
  enum class Edge { top, bottom, left, right };
  // Along that side: smaller coordinates flush, centres together, larger coordinates flush.
  enum class Alignment { start, center, end };

  static constexpr json::StringTable<Edge, 4> edgeNames{
      {{Edge::top, "top"}, {Edge::bottom, "bottom"}, {Edge::left, "left"}, {Edge::right, "right"}}};
  static constexpr json::StringTable<Alignment, 3> alignmentNames{
      {{Alignment::start, "start"}, {Alignment::center, "center"}, {Alignment::end, "end"}}};
  static constexpr Alignment allAlignments[] = {Alignment::start, Alignment::center, Alignment::end};

  // The shared side is a horizontal line (top and bottom).
  static constexpr bool isHorizontal(Edge edge) { return edge == Edge::top || edge == Edge::bottom; }

  std::string neighbor;  // hardware key of the display this one is anchored to
  Edge edge = Edge::top;
  Alignment alignment = Alignment::start;

  friend bool operator==(const LayoutAnchor&, const LayoutAnchor&) = default;

  // {"neighbor", "edge", "alignment"}, all required; edge and alignment as their raw strings.
  Json toJson() const;
  static LayoutAnchor fromJson(const Json& value);
};

}  // namespace tarnivox

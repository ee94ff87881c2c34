/*
 * Compares the corner points of PlugShape's two outlines with lists worked out by hand for one
 * frame.
 */
#include <gtest/gtest.h>

#include "Shared/Style/PlugShape.hpp"

namespace tarnivox {
namespace {

std::vector<QPointF> corners(const QPainterPath& path) {
  std::vector<QPointF> points;
  for (int i = 0; i < path.elementCount(); ++i) points.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
  return points;
}

TEST(PlugShape, OutlinesOfBothCutsInAThirtyByTwentyFrame) {
  // The cut corners follow from the chamfer: 30 - 8.4 = 21.6 across for hdmi, 20 - 8.4 = 11.6 down
  // for displayPort.
  const QRectF frame(0, 0, 30, 20);  // chamfer 8.4
  EXPECT_EQ(corners(PlugShape{PlugShape::Cut::hdmi}.path(frame)),
            (std::vector<QPointF>{{0, 0}, {30, 0}, {30, 9}, {21.6, 20}, {8.4, 20}, {0, 9}, {0, 0}}));
  EXPECT_EQ(corners(PlugShape{PlugShape::Cut::displayPort}.path(frame)),
            (std::vector<QPointF>{{0, 0}, {30, 0}, {30, 20}, {8.4, 20}, {0, 11.6}, {0, 0}}));
}

}  // namespace
}  // namespace tarnivox

#pragma once
// The outline of a video connector, for connector glyphs: HDMI (both lower corners cut) or
// DisplayPort (only the lower-leading corner cut). Callers stroke the path in their own pen.

#include <QPainterPath>
#include <QRectF>

namespace tarnivox {

struct PlugShape {
  enum class Cut { hdmi, displayPort };

  Cut cut = Cut::hdmi;

  // Clockwise from the top-leading corner; the top edge is always the full width and the
  // chamfer is 0.42 × the height.
  QPainterPath path(const QRectF& rect) const;
};

}  // namespace tarnivox

#pragma once
// What the notch HUD draws for one state: the island's measures, the glyph, the value, the bar
// and the caption, for the look and the notch band of the screen the panel stands on. Pure, so
// that the view paints from it and tests read it without pixels.
//
// The island grows out of the camera notch: its top row has a side of width `sideWidth` left and
// right of a centre gap as wide as the notch; expanded, two ears of 6 points flare into the menu
// bar. Without a notch it is a pill just below the menu bar.

#include <optional>
#include <string>

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "Entities/HUD/HUDEvent.hpp"
#include "Entities/HUD/HUDLook.hpp"

namespace tarnivox {

// The notch band of a screen in points: the stretch of the top edge between the two menu-bar
// areas, and the height of the safe-area top inset.
struct NotchMetrics {
  double width = 0;
  double height = 0;
  friend bool operator==(const NotchMetrics&, const NotchMetrics&) = default;
};

struct NotchHUDLayout {
  enum class Bar { none, level, extra };

  // Measures.
  double sideWidth = 0;     // each side of the top row
  double ear = 0;
  double topHeight = 0;
  double centreGap = 0;
  double bodyWidth = 0;
  bool scaleLayout = false;  // the bar sits in a row under the notch
  double extraHeight = 0;
  double bottomRadius = 0;
  double scaleRowWidth = 0;  // the bar row's width; 0 outside the scale layout
  bool notched = false;
  double contentOpacity = 0;
  double contentBlur = 0;
  double islandOpacity = 0;
  double topPadding = 0;  // the pill floats below the menu bar

  // Content.
  std::string glyph;         // empty without an event
  bool amberGlyph = false;   // filled with the amber gradient
  bool bounces = false;      // the glyph pulses when this changes (boosted extra brightness)
  QString value;             // empty for a message
  bool valueIsPercent = false;
  double numericValue = 0;   // what the percentage rolls by
  Bar bar = Bar::none;
  bool barBesideGlyph = false;
  double barLevel = 0;       // level bar: the filled share (not clamped)
  double normalFill = 0;     // extra bar: the normal segment's filled share
  double boostFill = 0;      // extra bar: the boost segment's filled share
  std::optional<QString> caption;  // shown only while visible
  bool captionWarning = false;

  // The island's frame, ears included.
  QSizeF frame() const { return {2 * ear + bodyWidth, topHeight + extraHeight}; }

  static NotchHUDLayout of(const HUDState& state, std::optional<HUDLook> look, std::optional<NotchMetrics> notch);

  // The level bar's widths for a total width: the filled share of a level bar is its level;
  // the extra bar splits the width less the 1.5-point gap in 3 : 1.
  static double normalWidth(double total);
  static double boostWidth(double total);
  static constexpr double barGap = 1.5;
  static constexpr double barHeight = 4;
};

// The ear and bottom radius the outline uses for a rectangle: the ear at most half the width and
// never negative, the radius at most half the body and the height left under the ears.
struct NotchShapeMeasures {
  double ear = 0;
  double radius = 0;
};
NotchShapeMeasures notchShapeMeasures(const QRectF& rect, double ear, double radius);

// The island's outline on a notched screen, in view coordinates (y down): ears of `ear` that
// curve from the top edge into the body's sides, and bottom corners of `radius`.
QPainterPath notchShape(const QRectF& rect, double ear, double radius);

}  // namespace tarnivox

/*
 * Computes what the notch HUD draws from the state, the look and the notch, without touching a
 * widget. NotchHUDLayout::of first sets the measures, which depend on whether the HUD is visible,
 * notched and in the scale look, then lets describe fill in the glyph, value, bar and caption for
 * the event. The free functions at the end turn a rectangle, an ear and a radius into the outline,
 * limiting both so that the curves fit.
 */
#include "Screens/HUD/NotchHUDLayout.hpp"

#include <algorithm>
#include <variant>

#include "Entities/HUD/ExtraBrightness.hpp"
#include "Entities/XDR/XDRBoostBlock.hpp"
#include "Shared/Common/NumberText.hpp"

namespace tarnivox {

namespace {

constexpr double earWidth = 6;
constexpr double sidePadding = 14;
constexpr double plainHeight = 32;  // the pill's height, and the collapsed pill's width
constexpr double plainGap = 8;
constexpr double scaleRowHeight = 18;
constexpr double scaleRowInset = 28;
constexpr double scaleRadius = 20;
constexpr double plainRadius = 14;
constexpr double pillPadding = 6;

// Joins several lambdas into one callable, so that std::visit picks the one for the payload's
// type. A payload type that no lambda accepts does not compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Resolutions and messages have no bar, so there is nothing to move into a row under the notch.
bool isScaleable(const HUDEvent& event) {
  return !std::holds_alternative<HUDEvent::Resolution>(event.payload) &&
         !std::holds_alternative<HUDEvent::Message>(event.payload);
}

// The scale look on a notch needs less room at the sides, because the bar leaves the top row: 52
// instead of 72 or 84. Resolutions and messages keep one width in both looks.
double sideWidthOf(const HUDEvent& event, bool scaleNotched) {
  return std::visit(Overloaded{
                        [&](const HUDEvent::BrightnessLevel&) { return scaleNotched ? 52.0 : 72.0; },
                        [&](const HUDEvent::Volume&) { return scaleNotched ? 52.0 : 72.0; },
                        [&](const HUDEvent::Extra&) { return scaleNotched ? 52.0 : 84.0; },
                        [](const HUDEvent::Resolution&) { return 150.0; },
                        [](const HUDEvent::Message&) { return 20.0; },
                    },
                    event.payload);
}

const char* sun(double level) { return level < 0.5 ? "sun.min.fill" : "sun.max.fill"; }

// Muting wins over the level. Otherwise 0 shows the slash, 0.2 one wave, 0.5 two and 0.67 or more
// three.
const char* speaker(float level, bool muted) {
  if (muted || level == 0) return "speaker.slash.fill";
  if (level < 0.34f) return "speaker.wave.1.fill";
  if (level < 0.67f) return "speaker.wave.2.fill";
  return "speaker.wave.3.fill";
}

void describe(NotchHUDLayout& layout, const HUDEvent& event) {
  std::visit(Overloaded{
                 [&](const HUDEvent::BrightnessLevel& brightness) {
                   const double level = brightness.level.value();
                   layout.glyph = sun(level);
                   layout.value = percentText(level);
                   layout.valueIsPercent = true;
                   layout.numericValue = level;
                   layout.bar = NotchHUDLayout::Bar::level;
                   layout.barLevel = level;
                 },
                 [&](const HUDEvent::Volume& volume) {
                   layout.glyph = speaker(volume.level, volume.muted);
                   layout.value = percentText(volume.level);
                   layout.valueIsPercent = true;
                   layout.numericValue = volume.level;
                   layout.bar = NotchHUDLayout::Bar::level;
                   // A muted volume empties the bar, while the text and numericValue above still
                   // give the stored level.
                   layout.barLevel = volume.muted ? 0 : volume.level;
                 },
                 [&](const HUDEvent::Extra& extra) {
                   const auto& value = extra.value;
                   layout.glyph = sun(value.level());
                   layout.amberGlyph = value.level() > 1;
                   layout.bounces = value.level() > 1;
                   layout.value = percentText(value.level());
                   layout.valueIsPercent = true;
                   layout.numericValue = value.level();
                   layout.bar = NotchHUDLayout::Bar::extra;
                   // The two segments fill one after the other: the normal one up to level 1, the
                   // boost one by the share of the range above 1. Level 1.3 with a maximum of 1.6
                   // gives a full normal segment and 0.3 / 0.6 = 0.5 of the boost. A maximum of 1
                   // or less would leave no range to divide by, so the boost is 0.
                   layout.normalFill = std::min(1.0, value.level());
                   layout.boostFill =
                       value.maxLevel() > 1 ? std::max(0.0, (value.level() - 1) / (value.maxLevel() - 1)) : 0.0;
                   if (const auto block = value.block()) {
                     const auto text = userMessage(*block);
                     layout.caption = QString::fromUtf8(text.data(), qsizetype(text.size()));
                     layout.captionWarning = true;
                   }
                 },
                 [&](const HUDEvent::Resolution& resolution) {
                   const auto& mode = resolution.mode;
                   layout.glyph = "rectangle.expand.diagonal";
                   layout.value = QString::number(mode.width) + QChar(0x00D7) + QString::number(mode.height);
                   // Fewer points than pixels across means a scaled mode: a width of 1512 over
                   // 3024 pixels gets the suffix, 1920 over 1920 does not.
                   if (mode.width < mode.pixelWidth) layout.value += QString::fromUtf8(" · HiDPI");
                 },
                 [&](const HUDEvent::Message& message) {
                   layout.glyph = "exclamationmark.triangle.fill";
                   layout.amberGlyph = true;
                   // Shown as it stands: plain text, never markup or a format.
                   layout.caption = QString::fromStdString(message.text);
                 },
             },
             event.payload);
}

}  // namespace

NotchHUDLayout NotchHUDLayout::of(const HUDState& state, std::optional<HUDLook> look,
                                  std::optional<NotchMetrics> notch) {
  NotchHUDLayout layout;
  const bool expanded = state.isVisible;
  layout.notched = notch.has_value();
  const double notchWidth = notch ? std::max(0.0, notch->width) : 0;
  const bool scaleLook = look && *look == HUDLook::scale;
  // Needs the look, a notch and an event with a bar; a message in the scale look keeps the single
  // top row.
  layout.scaleLayout = scaleLook && layout.notched && state.event && isScaleable(*state.event);
  layout.sideWidth = state.event ? sideWidthOf(*state.event, scaleLook && layout.notched) : 0;
  layout.ear = expanded && layout.notched ? earWidth : 0;
  layout.topHeight = layout.notched ? notch->height : plainHeight;
  layout.centreGap = layout.notched ? notchWidth : plainGap;
  // Brightness in the scale look on a notch 200 wide: 2 * (14 + 52) + 200 = 332, and the ears make
  // the frame 344. Without a notch it is 2 * (14 + 72) + 8 = 180. Collapsed, the body shrinks to
  // the notch's own width, or to a pill as wide as it is high.
  layout.bodyWidth = expanded ? 2 * (sidePadding + layout.sideWidth) + layout.centreGap
                              : (layout.notched ? notchWidth : plainHeight);
  layout.extraHeight = expanded && layout.scaleLayout ? scaleRowHeight : 0;
  layout.bottomRadius = expanded && layout.scaleLayout ? scaleRadius : plainRadius;
  layout.scaleRowWidth = layout.scaleLayout ? std::max(0.0, notchWidth - scaleRowInset) : 0;
  layout.contentOpacity = expanded ? 1 : 0;
  layout.contentBlur = expanded ? 0 : 4;
  // Collapsed on a notch the island stays opaque at the notch's size; a collapsed pill has nothing
  // to merge with and turns transparent.
  layout.islandOpacity = layout.notched || expanded ? 1 : 0;
  layout.topPadding = layout.notched ? 0 : pillPadding;
  // Without an event the measures above still hold, with a side width of 0, and the content keeps
  // its empty defaults.
  if (!state.event) return layout;
  describe(layout, *state.event);
  // describe sets the caption whether or not the HUD is visible, so it is dropped here, after that
  // call.
  if (!state.isVisible) layout.caption.reset();
  layout.barBesideGlyph = layout.bar != Bar::none && !(scaleLook && layout.notched);
  return layout;
}

double NotchHUDLayout::normalWidth(double total) { return (total - barGap) * ExtraBrightness::normalShare; }

// Takes the remainder, so both segments and the gap add up to the total.
double NotchHUDLayout::boostWidth(double total) { return total - barGap - normalWidth(total); }

// The ear is limited first, as the body left between the ears limits the radius. A rectangle of
// 344 by 50 with ear 6 and radius 20 keeps both: the body is 332 wide and 44 high under the ears.
// An empty rectangle gives 0 for both.
NotchShapeMeasures notchShapeMeasures(const QRectF& rect, double ear, double radius) {
  const double e = std::min(rect.width() / 2, std::max(ear, 0.0));
  const double bodyWidth = rect.width() - 2 * e;
  return {e, std::max(0.0, std::min({rect.height() - e, bodyWidth / 2, radius}))};
}

// Runs from the top left corner down, along the bottom and up to the top right. Qt counts arc
// angles counter-clockwise from three o'clock, so the ears, which curve outwards, sweep by -90 and
// the bottom corners by 90. Each arc starts where the line before it ends.
QPainterPath notchShape(const QRectF& rect, double ear, double radius) {
  const auto [e, r] = notchShapeMeasures(rect, ear, radius);
  const QRectF body = rect.adjusted(e, 0, -e, 0);
  QPainterPath path;
  path.moveTo(rect.topLeft());
  // Left ear: a quarter circle from the top edge down into the body's left side.
  if (e > 0) path.arcTo(QRectF(body.left() - 2 * e, rect.top(), 2 * e, 2 * e), 90, -90);
  path.lineTo(body.left(), rect.bottom() - r);
  // With a radius of 0 the two straight lines meet in a square corner and no arc is needed.
  if (r > 0) path.arcTo(QRectF(body.left(), rect.bottom() - 2 * r, 2 * r, 2 * r), 180, 90);
  path.lineTo(body.right() - r, rect.bottom());
  if (r > 0) path.arcTo(QRectF(body.right() - 2 * r, rect.bottom() - 2 * r, 2 * r, 2 * r), 270, 90);
  path.lineTo(body.right(), rect.top() + e);
  if (e > 0) path.arcTo(QRectF(body.right(), rect.top(), 2 * e, 2 * e), 180, -90);
  path.lineTo(rect.topRight());
  path.closeSubpath();
  return path;
}

}  // namespace tarnivox

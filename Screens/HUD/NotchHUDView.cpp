/*
 * Paints the HUD model's state as a black island with a caption under it. A model signal or a
 * change of the stored look runs reflectModel(), which computes a new NotchHUDLayout and hands its
 * measures to animated values as targets. Their callbacks run placeContent(), which places the
 * percentage, sets the blur, schedules repaints and, where asked, cuts the window's mask. The view
 * paints the silhouette and caption itself; a child widget that carries the blur paints the glyph,
 * bars and resolution text. Once the model is hidden and the measures rest, collapsed() is emitted
 * once.
 */
#include "Screens/HUD/NotchHUDView.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QGraphicsBlurEffect>
#include <QPainter>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Features/HUD/HUDModel.hpp"
#include "Shared/Animation/AnimationDriver.hpp"
#include "Shared/Controls/NumericText.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

// The measures' spring; every new state restarts it.
const Motion& spring() {
  static const Motion motion = Motion::spring(0.4, 0.75);
  return motion;
}
// The timing of bounce_, whose run from 0 to 1 is plain progress; paintContent() turns it into a
// swell and a return.
const Motion& bounceMotion() {
  static const Motion motion = Motion::easeOut(0.45);
  return motion;
}

// Distances in view points. A bouncing glyph's size peaks at 15 × 1.25 = 18.75, still under the 20
// kept for it before the bar.
constexpr double glyphPoints = 15;
constexpr double glyphFrame = 20;
constexpr double glyphSpacing = 8;
constexpr double barTrailing = 6;
constexpr double scaleRowGap = 4;
constexpr double captionGap = 6;
// Limits the warning icon and the wrapped text together. The padding comes on top, so 560 + 2 × 10
// = 580 still fits the panel's 640.
constexpr double captionMaxWidth = 560;
constexpr double captionPaddingX = 10;
constexpr double captionPaddingY = 5;
constexpr double captionRadius = 11;
constexpr double captionIconSpacing = 4;
constexpr double captionTravel = 8;
constexpr double bounceGrowth = 0.25;

QColor trackColour() { return QColor::fromRgbF(1, 1, 1, 0.18); }  // the foreground's quaternary level
QColor fillColour() { return Qt::white; }

QFont captionFont() { return Panel::systemFont(11, QFont::Medium); }

// Read from the settings for each new layout and not kept, so the observer set in the constructor
// needs to do no more than run reflectModel().
std::optional<HUDLook> storedLook(const SettingsStore& defaults) {
  return HUDLook::fromRawValue(defaults.stringValue(HUDLook::defaultsKey));
}

// A symbol filled with the amber gradient: drawn as a mask, then the gradient through it.
void paintAmberSymbol(QPainter& painter, const std::string& name, QPointF centre, double points) {
  // The mask is made in device pixels, rounded up so that no edge is cut: 15 points give a box of
  // 30, which at a ratio of 1.25 is 37.5 and takes 38 pixels.
  const double ratio = painter.device()->devicePixelRatioF();
  const QRectF box(centre.x() - points, centre.y() - points, 2 * points, 2 * points);
  QImage mask(QSize(int(std::ceil(box.width() * ratio)), int(std::ceil(box.height() * ratio))),
              QImage::Format_ARGB32_Premultiplied);
  mask.setDevicePixelRatio(ratio);
  mask.fill(Qt::transparent);
  {
    // This painter must end before the mask is drawn by the outer one, hence the block around it.
    QPainter layer(&mask);
    Symbols::paint(layer, name, QPointF(points, points), points, Qt::white, QFont::DemiBold);
    // SourceIn keeps the gradient in proportion to the white symbol's coverage, so the symbol's
    // soft edges stay soft.
    layer.setCompositionMode(QPainter::CompositionMode_SourceIn);
    layer.fillRect(QRectF(0, 0, box.width(), box.height()), Panel::amber(QRectF(points / 2, 0, points, 2 * points)));
  }
  painter.drawImage(box.topLeft(), mask);
}

}  // namespace

// The island's content: glyph, bars and resolution text, drawn over the silhouette and blurred
// away as the island collapses.
class NotchHUDView::Content : public QWidget {
 public:
  // A child of its own because a graphics effect takes in a whole widget with its children: the
  // blur reaches what is painted here and the percentage, while the silhouette and caption painted
  // by the view stay sharp.
  explicit Content(NotchHUDView& view) : QWidget(&view), view_(view) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override { view_.paintContent(*this); }

 private:
  NotchHUDView& view_;
};

// The values get placeContent() as their callback, and that method uses content_, blurEffect_ and
// percent_ unchecked. The three are therefore created before the first jumpTo() below; keep that
// order when adding a value or a child.
NotchHUDView::NotchHUDView(HUDModel& model, SettingsStore& defaults, std::optional<NotchMetrics> notch,
                           QWidget* parent)
    : QWidget(parent),
      model_(model),
      defaults_(defaults),
      notch_(notch),
      bodyWidth_([this] { placeContent(); }),
      ear_([this] { placeContent(); }),
      height_([this] { placeContent(); }),
      radius_([this] { placeContent(); }),
      sideWidth_([this] { placeContent(); }),
      contentOpacity_([this] { placeContent(); }),
      islandOpacity_([this] { placeContent(); }),
      blur_([this] { placeContent(); }),
      captionReveal_([this] { placeContent(); }),
      glyphSwap_([this] { placeContent(); }, 1),
      bounce_([this] { placeContent(); }) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(int(panelWidth), int(panelHeight));
  // bounce_ is left out on purpose of this list: the measures have to reach their targets under
  // reduced motion too, while the bounce is mere decoration.
  for (auto* value : {&bodyWidth_, &ear_, &height_, &radius_, &sideWidth_, &contentOpacity_, &islandOpacity_,
                      &blur_, &captionReveal_, &glyphSwap_}) {
    value->setMovesUnderReducedMotion(true);
  }
  content_ = new Content(*this);
  content_->setGeometry(rect());
  blurEffect_ = new QGraphicsBlurEffect(content_);
  blurEffect_->setBlurHints(QGraphicsBlurEffect::QualityHint);
  // The widget takes ownership of the effect, so blurEffect_ is valid for as long as content_ is.
  content_->setGraphicsEffect(blurEffect_);
  // The rolling percentage blurs with the rest of the content and fades with it through its own
  // opacity: an effect of its own inside the blur would not be painted.
  percent_ = new NumericText(content_);
  percent_->setAttribute(Qt::WA_TransparentForMouseEvents);
  percent_->setFont(Panel::systemFont(13, QFont::DemiBold));
  percent_->setMotion(spring());
  QPalette palette = percent_->palette();
  palette.setColor(QPalette::WindowText, fillColour());
  percent_->setPalette(palette);

  // The first state is taken as it stands.
  layout_ = NotchHUDLayout::of(model_.state(), storedLook(defaults_), notch_);
  // Both glyphs start out equal and glyphSwap_ starts at 1, so the first paint shows no
  // cross-fade.
  previousGlyph_ = layout_.glyph;
  // Jumps instead of animating, so a view that replaces another one on a new screen appears at its
  // final size.
  bodyWidth_.jumpTo(layout_.bodyWidth);
  ear_.jumpTo(layout_.ear);
  height_.jumpTo(layout_.topHeight + layout_.extraHeight);
  radius_.jumpTo(layout_.bottomRadius);
  sideWidth_.jumpTo(layout_.sideWidth);
  contentOpacity_.jumpTo(layout_.contentOpacity);
  islandOpacity_.jumpTo(layout_.islandOpacity);
  blur_.jumpTo(layout_.contentBlur);
  captionReveal_.jumpTo(layout_.caption ? 1 : 0);
  if (layout_.caption) caption_ = *layout_.caption;
  if (layout_.valueIsPercent) percent_->setText(layout_.value, layout_.numericValue);
  // Recorded without a bounce: a view made while the level is already in the boost range starts at
  // rest.
  wasBoosted_ = layout_.bounces;
  // With the view as context the connection ends when the view is deleted, which the panel does on
  // a change of notch while the model lives on.
  connect(&model_, &HUDModel::stateChanged, this, [this] { reflectModel(); });
  defaults_.observe(HUDLook::defaultsKey, this, [this] { reflectModel(); });
  placeContent();
}

// Text, glyph name and bar levels change with layout_ at once, while the measures travel to their
// new targets. Painting mixes both, so it has to read sizes and opacities from the animated values
// and not from layout_.
void NotchHUDView::reflectModel() {
  // Copied before layout_ is overwritten; the glyph comparison below needs the old name.
  const auto previous = layout_;
  collapsedSignalled_ = false;  // the collapse that follows is told once
  layout_ = NotchHUDLayout::of(model_.state(), storedLook(defaults_), notch_);
  const Motion& motion = spring();
  bodyWidth_.animateTo(layout_.bodyWidth, motion);
  ear_.animateTo(layout_.ear, motion);
  height_.animateTo(layout_.topHeight + layout_.extraHeight, motion);
  radius_.animateTo(layout_.bottomRadius, motion);
  sideWidth_.animateTo(layout_.sideWidth, motion);
  contentOpacity_.animateTo(layout_.contentOpacity, motion);
  islandOpacity_.animateTo(layout_.islandOpacity, motion);
  blur_.animateTo(layout_.contentBlur, motion);
  // A layout without a caption leaves the old text in place, because it is still painted until
  // captionReveal_ has gone back to 0.
  if (layout_.caption) caption_ = *layout_.caption;
  captionReveal_.animateTo(layout_.caption ? 1 : 0, motion);
  if (layout_.glyph != previous.glyph) {
    previousGlyph_ = previous.glyph;
    // Back to 0 first, so that a glyph arriving in the middle of a cross-fade starts a full one
    // from the glyph shown last.
    glyphSwap_.jumpTo(0);
    glyphSwap_.animateTo(1, motion);
  }
  // The glyph bounces when it enters or leaves the boost range; never under reduced motion.
  if (layout_.bounces != wasBoosted_ && !AnimationDriver::shared().reducedMotion()) {
    bounce_.jumpTo(0);
    bounce_.animateTo(1, bounceMotion());
  }
  wasBoosted_ = layout_.bounces;
  if (layout_.valueIsPercent) percent_->setText(layout_.value, layout_.numericValue);
  placeContent();
}

// Centred across the panel, with an ear on both sides of the body: a body of 200 and ears of 10
// give a width of 220 and a left edge at (640 - 220) / 2 = 210.
QRectF NotchHUDView::islandRect() const {
  const double width = 2 * ear_.value() + bodyWidth_.value();
  return {(panelWidth - width) / 2, layout_.topPadding, width, height_.value()};
}

// A spring can swing past its target, here below 0, which is no valid blur radius.
double NotchHUDView::contentBlur() const { return std::max(0.0, blur_.value()); }

// percent_ keeps its last text when a resolution is shown, so the layout decides whether that text
// counts.
QString NotchHUDView::percentText() const { return layout_.valueIsPercent ? percent_->text() : QString(); }

// glyphSwap_ and bounce_ are not asked, so a glyph still fading or pulsing does not hold back the
// end of a collapse.
bool NotchHUDView::anyRunning() const {
  for (const auto* value : {&bodyWidth_, &ear_, &height_, &radius_, &sideWidth_, &contentOpacity_, &islandOpacity_,
                            &blur_, &captionReveal_}) {
    if (value->isRunning()) return true;
  }
  return false;
}

bool NotchHUDView::isCollapsed() const { return !model_.state().isVisible && !anyRunning(); }

// Measures the caption's bubble for drawing and for the window mask alike. At a reveal of 0 it
// starts 6 - 8 = -2, that is 2 points above the island's lower edge, and at 1 it rests 6 below it.
QRectF NotchHUDView::captionRect(double reveal) const {
  const QFontMetricsF metrics(captionFont());
  const bool warning = layout_.captionWarning && layout_.caption.has_value();
  // The icon's 11 points and its gap of 4 narrow the text to 560 - 15 = 545. paintEvent() computes
  // the same 15 to find the text inside the bubble, so change both together.
  const double icon = warning ? 11 + captionIconSpacing : 0;
  const QRectF measured = metrics.boundingRect(QRectF(0, 0, captionMaxWidth - icon, 1000),
                                               Qt::AlignHCenter | Qt::TextWordWrap, caption_);
  // Two lines at most; paintEvent() clips what a longer caption has beyond them.
  const double textHeight = std::min(measured.height(), 2 * metrics.lineSpacing());
  const QSizeF bubble(measured.width() + icon + 2 * captionPaddingX, textHeight + 2 * captionPaddingY);
  return {(panelWidth - bubble.width()) / 2, islandRect().bottom() + captionGap - (1 - reveal) * captionTravel,
          bubble.width(), bubble.height()};
}

// Joins the same outlines that are painted, turned into polygons with whole-number points because
// a QRegion has no fractions.
QRegion NotchHUDView::drawnRegion() const {
  const auto regionOf = [](const QPainterPath& path) {
    return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
  };
  QRegion region;
  const QRectF island = islandRect();
  // The target counts as well as the value: an island about to appear is in the mask before its
  // first visible frame.
  const bool islandShows = islandOpacity_.value() > 0 || islandOpacity_.target() > 0;
  if (islandShows && island.width() > 0 && island.height() > 0) {
    region += regionOf(layout_.notched ? notchShape(island, ear_.value(), radius_.value())
                                       : Panel::capsulePath(island));
  }
  const double reveal = std::clamp(captionReveal_.value(), 0.0, 1.0);
  if ((reveal > 0 || captionReveal_.target() > 0) && !caption_.isEmpty()) {
    QPainterPath rounded;
    rounded.addRoundedRect(captionRect(reveal), captionRadius, captionRadius);
    region += regionOf(rounded);
  }
  return region;
}

// Places the content straight away, so the window has its shape without waiting for the next
// animation step.
void NotchHUDView::setShapesWindow(bool shapes) {
  shapesWindow_ = shapes;
  placeContent();
}

// Runs for each step of an animation and at the end of reflectModel(), so it must stay cheap and
// must not start animations itself.
void NotchHUDView::placeContent() {
  const double side = sideWidth_.value();
  const QRectF island = islandRect();
  // The same area right of the notch that paintContent() uses for a resolution's text, so both
  // kinds of value sit in one place.
  const QRectF value(panelWidth / 2 + layout_.centreGap / 2, island.top(), side, layout_.topHeight);
  percent_->setGeometry(value.toAlignedRect());
  percent_->setVisible(layout_.valueIsPercent);
  blurEffect_->setBlurRadius(contentBlur());
  // The two opacities multiply, as they do in paintContent(): content at 0.5 on an island at 0.5
  // shows at 0.25.
  percent_->setOpacity(std::clamp(contentOpacity_.value(), 0.0, 1.0) * std::clamp(islandOpacity_.value(), 0.0, 1.0));
  content_->update();
  update();
  if (shapesWindow_) {
    // An empty mask would uncover the whole window; the window goes away instead.
    if (const QRegion drawn = drawnRegion(); !drawn.isEmpty()) window()->setMask(drawn.translated(mapTo(window(), QPoint())));
  }
  // The flag starts out true, so a view created while the HUD is hidden reports nothing until a
  // new state has come in. It is set before the signal because a slot may lead back here.
  if (!collapsedSignalled_ && isCollapsed()) {
    collapsedSignalled_ = true;
    emit collapsed();
  }
}

void NotchHUDView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF island = islandRect();
  // The silhouette.
  painter.setOpacity(std::clamp(islandOpacity_.value(), 0.0, 1.0));
  if (layout_.notched) {
    painter.fillPath(notchShape(island, ear_.value(), radius_.value()), Qt::black);
  } else {
    painter.fillPath(Panel::capsulePath(island), Qt::black);
  }
  // The caption, sliding down from under the island.
  const double reveal = std::clamp(captionReveal_.value(), 0.0, 1.0);
  // Nothing but the caption is drawn from here on.
  if (reveal <= 0 || caption_.isEmpty()) return;
  painter.setOpacity(reveal);
  const QFont font = captionFont();
  const QFontMetricsF metrics(font);
  const bool warning = layout_.captionWarning && layout_.caption.has_value();
  const double icon = warning ? 11 + captionIconSpacing : 0;
  const QRectF bubbleRect = captionRect(reveal);
  QPainterPath rounded;
  rounded.addRoundedRect(bubbleRect, captionRadius, captionRadius);
  painter.fillPath(rounded, Qt::black);
  // Takes off the padding and icon width that captionRect() added, which leaves the measured text
  // area.
  const QRectF text(bubbleRect.left() + captionPaddingX + icon, bubbleRect.top() + captionPaddingY,
                    bubbleRect.width() - icon - 2 * captionPaddingX, bubbleRect.height() - 2 * captionPaddingY);
  if (warning) {
    // The centre lies 5.5 in, half of the icon's 11 points, and halfway down the first line, so
    // the icon stays beside that line when the caption wraps.
    paintAmberSymbol(painter, "exclamationmark.triangle.fill",
                     QPointF(bubbleRect.left() + captionPaddingX + 5.5, text.top() + metrics.lineSpacing() / 2), 11);
  }
  painter.setFont(font);
  painter.setPen(QColor::fromRgbF(1, 1, 1, 0.9));
  painter.setClipRect(text);
  painter.drawText(text, Qt::AlignHCenter | Qt::TextWordWrap, caption_);
}

void NotchHUDView::paintContent(QWidget& target) {
  // A layout without a glyph draws no content at all, bars and resolution text included.
  if (layout_.glyph.empty()) return;
  QPainter painter(&target);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF island = islandRect();
  // Holds the content inside the silhouette while the island shrinks around it.
  painter.setClipPath(layout_.notched ? notchShape(island, ear_.value(), radius_.value()) : Panel::capsulePath(island));
  painter.setOpacity(std::clamp(contentOpacity_.value(), 0.0, 1.0) * std::clamp(islandOpacity_.value(), 0.0, 1.0));
  const double side = std::max(0.0, sideWidth_.value());
  const double centre = panelWidth / 2;
  // The two sides mirror each other about the gap: with a gap of 200 and a side of 100, this one
  // spans 120 to 220 and the value 420 to 520.
  const QRectF leading(centre - layout_.centreGap / 2 - side, island.top(), side, layout_.topHeight);
  const QRectF value(centre + layout_.centreGap / 2, island.top(), side, layout_.topHeight);

  // The glyph, cross-faded from the previous one and pulsing while it bounces.
  const QPointF glyphCentre(leading.left() + glyphFrame / 2, leading.center().y());
  // Half a sine wave: 0 at the start, 1 halfway and 0 again at the end, so the glyph returns to
  // its normal size without a jump.
  const double pulse = bounce_.isRunning() ? std::sin(std::clamp(bounce_.value(), 0.0, 1.0) * std::numbers::pi) : 0;
  const double size = glyphPoints * (1 + bounceGrowth * pulse);
  const double swap = std::clamp(glyphSwap_.value(), 0.0, 1.0);
  // Kept because drawGlyph changes the painter's opacity; later drawing sets it back to this.
  const double base = painter.opacity();
  const auto drawGlyph = [&](const std::string& name, bool amber, double opacity) {
    if (name.empty() || opacity <= 0) return;
    painter.setOpacity(base * opacity);
    if (amber) {
      paintAmberSymbol(painter, name, glyphCentre, size);
    } else {
      Symbols::paint(painter, name, glyphCentre, size, fillColour(), QFont::DemiBold);
    }
  };
  // Just the name of the previous glyph is stored, so its amber colour is told from the name. At a
  // swap of 0.25 it shows at 0.75 and the new one at 0.25.
  if (swap < 1) drawGlyph(previousGlyph_, previousGlyph_ == "exclamationmark.triangle.fill", 1 - swap);
  drawGlyph(layout_.glyph, layout_.amberGlyph, swap);
  painter.setOpacity(base);

  // The bar, beside the glyph or in the row under the notch.
  std::optional<QRectF> bar;
  if (layout_.barBesideGlyph) {
    // A side from 120 to 220 puts the bar between 120 + 20 + 8 = 148 and 220 - 6 = 214, a length
    // of 66. On a side too narrow for that the length stops at 0.
    const double left = leading.left() + glyphFrame + glyphSpacing;
    bar = QRectF(left, leading.center().y() - NotchHUDLayout::barHeight / 2,
                 std::max(0.0, leading.right() - barTrailing - left), NotchHUDLayout::barHeight);
  } else if (layout_.scaleLayout) {
    bar = QRectF(centre - layout_.scaleRowWidth / 2, island.top() + layout_.topHeight + scaleRowGap,
                 layout_.scaleRowWidth, NotchHUDLayout::barHeight);
  }
  if (bar && layout_.bar == NotchHUDLayout::Bar::level) {
    Panel::fillCapsule(painter, *bar, trackColour());
    Panel::fillCapsule(painter, QRectF(bar->topLeft(), QSizeF(layout_.barLevel * bar->width(), bar->height())),
                       fillColour());
  } else if (bar && layout_.bar == NotchHUDLayout::Bar::extra) {
    // The bar is split in two with a gap between: the normal range in white and the boost range in
    // amber, both filled by their own fraction.
    const double normal = NotchHUDLayout::normalWidth(bar->width());
    const double boost = NotchHUDLayout::boostWidth(bar->width());
    const QRectF normalRect(bar->topLeft(), QSizeF(normal, bar->height()));
    const QRectF boostRect(bar->left() + normal + NotchHUDLayout::barGap, bar->top(), boost, bar->height());
    Panel::fillCapsule(painter, normalRect, trackColour());
    Panel::fillCapsule(painter, QRectF(normalRect.topLeft(), QSizeF(layout_.normalFill * normal, bar->height())),
                       fillColour());
    // The empty part of the boost range is the same amber at 30 %. Both passes span the gradient
    // over the whole boostRect, so the colours of the fill match those beneath it.
    painter.setOpacity(base * 0.3);
    Panel::fillCapsule(painter, boostRect, Panel::amber(boostRect));
    painter.setOpacity(base);
    const QRectF boosted(boostRect.topLeft(), QSizeF(layout_.boostFill * boost, bar->height()));
    if (boosted.width() > 0) Panel::fillCapsule(painter, boosted, Panel::amber(boostRect));
  }

  // A resolution's text; percentages are the rolling number.
  if (!layout_.valueIsPercent && !layout_.value.isEmpty()) {
    QFont font = Panel::systemFont(12, QFont::DemiBold);
    const double natural = QFontMetricsF(font).horizontalAdvance(layout_.value);
    // Text too wide for its side shrinks to fit, but not below 0.7 of its size: 100 wide in a
    // space of 80 scales by 0.8, while 200 wide stops at 0.7.
    if (natural > value.width() && natural > 0) {
      font.setPointSizeF(font.pointSizeF() * std::max(0.7, value.width() / natural));
    }
    painter.setFont(font);
    painter.setPen(fillColour());
    painter.drawText(value, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, layout_.value);
  }
}

}  // namespace tarnivox

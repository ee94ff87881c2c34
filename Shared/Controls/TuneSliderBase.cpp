/*
 * Lays out and paints a titled slider and follows the pointer along it, leaving the rule for a
 * change, the written value and the track's look to virtual methods. Painting and pointer handling
 * both take their geometry from parts(), so they agree. A press or drag becomes a track fraction,
 * valueForFraction() makes a value of it and write() receives it; finishEdit() follows on release.
 * A new value, neutral value, readout or size ends in placeReset(), since each can move the reset
 * control or change whether it shows.
 */
#include "Shared/Controls/TuneSliderBase.hpp"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

TuneSliderBase::TuneSliderBase(const QString& title, double lower, double upper, std::optional<double> neutral,
                               QWidget* parent)
    : SliderBase(lower, upper, parent), neutral_(neutral), title_(title) {
  setAccessibleName(title);
  reset_ = new SymbolButton("arrow.counterclockwise", QStringLiteral("Сбросить"), 10, QFont::DemiBold, this);
  reset_->setColour(Panel::accent());
  // isChanged() is pure virtual and can't be called during this construction, so the control
  // starts hidden and placeReset() decides later.
  reset_->setVisible(false);
  connect(reset_, &QAbstractButton::clicked, this, [this] {
    if (!neutral_) return;
    write(*neutral_);
    finishEdit();
  });
  // Must come after reset_ is created, because headerHeight() reads its size hint.
  reserveBelowBar(0);
  usePointingHandWhileEnabled(*this);
}

void TuneSliderBase::reserveBelowBar(double height) {
  // At least room for the thumb's shadow, which would otherwise be cut off.
  setFixedHeight(int(std::ceil(headerHeight() + headerSpacing + barHeight + std::max(thumbShadowRoom, height))));
}

void TuneSliderBase::setReadout(const QString& readout) {
  // Compared before the old text is overwritten.
  if (readout != readout_) updateGeometry();  // the header's width may change
  readout_ = readout;
  placeReset();
  update();
}

void TuneSliderBase::setNeutral(std::optional<double> neutral) {
  if (neutral == neutral_) return;
  neutral_ = neutral;
  placeReset();
  update();
}

TuneSliderBase::Pick TuneSliderBase::pick(double f) const {
  // NaN becomes 0 first, since std::clamp would let it through.
  f = std::clamp(std::isnan(f) ? 0.0 : f, 0.0, 1.0);
  const double span = upper() - lower();
  const double x = lower() + f * span;
  // With bounds 0 and 100 and neutral 50, fraction 0.51 gives 51 and snaps to 50, while 0.52 stays
  // 52. An empty span never snaps.
  if (neutral_ && std::abs(x - *neutral_) < snapShare * span) return {*neutral_, true};
  return {x, false};
}

double TuneSliderBase::headerHeight() const {
  return std::max({QFontMetricsF(Panel::systemFont(titlePoints)).height(),
                   QFontMetricsF(Panel::systemFont(readoutPoints, QFont::DemiBold)).height(),
                   double(reset_->sizeHint().height())});
}

QFont TuneSliderBase::readoutFont() const {
  return Panel::systemFont(readoutPoints, isChanged() ? QFont::DemiBold : QFont::Normal);
}

// Works from right to left: the readout takes its width, then the reset control if the value is
// changed, and the title gets what remains. For an unchanged value the reset rectangle stays
// empty.
TuneSliderBase::Parts TuneSliderBase::parts() const {
  Parts g;
  const double w = width();
  const double header = headerHeight();
  const double readoutWidth = QFontMetricsF(readoutFont()).horizontalAdvance(readout_);
  g.readout = QRectF(w - readoutWidth, 0, readoutWidth, header);
  double trailing = g.readout.left();
  if (isChanged()) {
    const QSizeF button = reset_->sizeHint();
    g.reset = QRectF(trailing - headerGap - button.width(), (header - button.height()) / 2, button.width(),
                     button.height());
    trailing = g.reset.left();
  }
  g.title = QRectF(0, 0, std::max(0.0, trailing - headerGap), header);
  g.bar = QRectF(0, header + headerSpacing, w, barHeight);
  // At least 1, so dragTo() never divides by zero on a narrow slider. At width 270 it is 254, and
  // the thumb's centre runs from 8 to 262.
  g.trackWidth = std::max(1.0, w - thumbSize);
  return g;
}

// The reset control and the semibold readout of a changed value are counted always, so the
// width stays the same when the value leaves or comes back to its neutral one.
int TuneSliderBase::headerWidth() const {
  const double title = QFontMetricsF(Panel::systemFont(titlePoints)).horizontalAdvance(title_);
  const double readout =
      QFontMetricsF(Panel::systemFont(readoutPoints, QFont::DemiBold)).horizontalAdvance(readout_);
  return int(std::ceil(title + headerGap + reset_->sizeHint().width() + headerGap + readout));
}

QSize TuneSliderBase::sizeHint() const {
  // setFixedHeight() also sets the minimum height, so minimumHeight() returns what
  // reserveBelowBar() worked out.
  return QSize(std::max(int(Columns::minimumWidth), headerWidth()), minimumHeight());
}
QSize TuneSliderBase::minimumSizeHint() const {
  return QSize(std::max(int(thumbSize) + 1, headerWidth()), minimumHeight());
}

void TuneSliderBase::valueDidChange(double) { placeReset(); }
void TuneSliderBase::resizeEvent(QResizeEvent*) { placeReset(); }

void TuneSliderBase::placeReset() {
  const Parts g = parts();
  reset_->setVisible(isChanged());
  if (isChanged()) reset_->move(g.reset.topLeft().toPoint());
}

// The inverse of thumbCentre(): at width 270, x = 135 gives (135 - 8) / 254 = 0.5. Positions past
// the ends give fractions outside 0...1, which valueForFraction() has to accept.
void TuneSliderBase::dragTo(double x) { write(valueForFraction((x - thumbSize / 2) / parts().trackWidth)); }

void TuneSliderBase::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !parts().bar.contains(event->position())) {
    // Lets a press on the header, or with another button, go on to the parent widget.
    event->ignore();
    return;
  }
  pressed_ = true;
  dragTo(event->position().x());
}

void TuneSliderBase::mouseMoveEvent(QMouseEvent* event) {
  // Only a press that began on the bar drags. The height of the pointer no longer matters, so it
  // may stray off the bar.
  if (pressed_) dragTo(event->position().x());
}

void TuneSliderBase::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  finishEdit();
}

void TuneSliderBase::paintFill(QPainter& painter, const Parts& g, const QColor& colour) const {
  const QRectF track(0, g.bar.center().y() - trackHeight / 2, g.bar.width(), trackHeight);
  Panel::fillCapsule(painter, track, Panel::withOpacity(Panel::primary(palette()), 0.14));
  // With fractions 0.5 for the neutral value and 0.75 for the current one, at width 270, the
  // segment runs from 135 to 198.5. Below the neutral value the ends swap, hence the minimum and
  // the absolute length.
  const double from = thumbCentre(neutral_ ? fraction(*neutral_) : 0);
  const double to = thumbCentre(fraction());
  Panel::fillCapsule(painter, QRectF(std::min(from, to), track.top(), std::abs(to - from), trackHeight), colour);
}

void TuneSliderBase::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(isEnabled() ? 1 : 0.45);
  const Parts g = parts();
  const bool changed = isChanged();

  painter.setFont(Panel::systemFont(titlePoints));
  painter.setPen(Panel::primary(palette()));
  const QString title = painter.fontMetrics().elidedText(title_, Qt::ElideRight, int(g.title.width()));
  painter.drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
  painter.setFont(readoutFont());
  painter.setPen(changed ? Panel::primary(palette()) : Panel::secondary(palette()));
  painter.drawText(g.readout, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, readout_);

  // Painted before the marker and the thumb, which have to lie on top of it.
  paintTrack(painter, g);
  const double span = upper() - lower();
  if (neutral_ && span > 0) {
    const double raw = (*neutral_ - lower()) / span;
    // A marker within 1 % of either end is left out; a neutral value equal to the lower bound
    // therefore shows none.
    if (raw > 0.01 && raw < 0.99) {
      Panel::fillCapsule(painter, QRectF(thumbCentre(raw) - 1, g.bar.center().y() - 6, 2, 12),
                         Panel::withOpacity(Panel::primary(palette()), 0.55));
    }
  }
  // The thumb with a soft shadow one point below it.
  const QRectF thumb(fraction() * g.trackWidth, g.bar.top(), thumbSize, thumbSize);
  // Three faint ellipses, each smaller and darker than the one before, add up to a soft edge. The
  // widest reaches 2 + 1 = 3 points below the thumb, which is thumbShadowRoom.
  for (const auto& [grow, alpha] : {std::pair{2.0, 0.05}, {1.2, 0.1}, {0.5, 0.2}}) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, float(alpha)));
    painter.drawEllipse(thumb.translated(0, 1).adjusted(-grow, -grow, grow, grow));
  }
  // The pen is still off from the shadow loop, so the thumb gets no outline.
  painter.setBrush(Qt::white);
  painter.drawEllipse(thumb);
  paintBelowBar(painter, g);
}

}  // namespace tarnivox

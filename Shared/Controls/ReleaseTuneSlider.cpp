/*
 * Adds release-time application, a neutral label and tick marks to the shared slider base. One
 * geometry function works out the row below the bar; the constructor uses it to reserve height and
 * the painting uses it to draw, so both follow the same numbers. The row is computed afresh from
 * the current parts each time, so it follows the slider's width.
 */
#include "Shared/Controls/ReleaseTuneSlider.hpp"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {
QFont labelFont() { return Panel::systemFont(ReleaseTuneSlider::labelPoints); }
}  // namespace

ReleaseTuneSlider::ReleaseTuneSlider(const QString& title, double lower, double upper, double neutral,
                                     std::optional<QString> neutralLabel, std::vector<double> marks,
                                     QWidget* parent)
    : TuneSliderBase(title, lower, upper, neutral, parent),
      neutralLabel_(std::move(neutralLabel)),
      marks_(std::move(marks)) {
  // The label can reach lower than its row: with text 12 high it ends at 11 + 6 = 17 below the
  // row's top, past the row's 16, so 4 + 17 = 21 is reserved. Marks alone need 4 + 4 = 8.
  if (const auto row = tickRow()) reserveBelowBar(std::max(row->row.bottom(), row->label.bottom()) - parts().bar.bottom());
}

// The tolerance scales with the range: on a slider from 0 to 2 it is 0.002, so 1.001 with a
// neutral value of 1 counts as unchanged.
bool ReleaseTuneSlider::isChanged() const { return std::abs(value() - neutral()) > (upper() - lower()) / 1000; }

double ReleaseTuneSlider::valueForFraction(double f) const { return pick(f).value; }

void ReleaseTuneSlider::editFinished() {
  if (onRelease) onRelease();
}

std::optional<ReleaseTuneSlider::TickRow> ReleaseTuneSlider::tickRow() const {
  if (marks_.empty() && !neutralLabel_) return std::nullopt;
  const Parts g = parts();
  TickRow r;
  r.row = QRectF(0, g.bar.bottom() + rowSpacing, g.bar.width(), neutralLabel_ ? rowHeightWithLabel : tickHeight);
  for (const double mark : marks_) {
    // Uses the thumb's centre for the mark's value, so the thumb sits exactly over the tick there:
    // a centre at 50 gives a tick from 49.25 to 50.75.
    r.ticks.emplace_back(thumbCentre(fraction(mark)) - tickWidth / 2, r.row.top(), tickWidth, tickHeight);
  }
  if (neutralLabel_) {
    const QFontMetricsF metrics(labelFont());
    const QSizeF size(metrics.horizontalAdvance(*neutralLabel_), metrics.height());
    // Centred under the neutral position; near an end of a narrow slider it moves inwards
    // just enough to be shown whole, since nothing is drawn outside the slider.
    const double centred = thumbCentre(fraction(neutral())) - size.width() / 2;
    // In a row 200 wide, a label 60 wide that would start at 170 is moved to 140. The outer max
    // wins when the label is wider than the row, which then starts at 0.
    const double left = std::max(0.0, std::min(centred, r.row.width() - size.width()));
    r.label = QRectF(QPointF(left, r.row.top() + labelCentre - size.height() / 2), size);
  }
  return r;
}

void ReleaseTuneSlider::paintTrack(QPainter& painter, const Parts& g) const { paintFill(painter, g, Panel::accent()); }

void ReleaseTuneSlider::paintBelowBar(QPainter& painter, const Parts&) const {
  const auto r = tickRow();
  if (!r) return;
  const QColor colour = Panel::secondary(palette());
  for (const QRectF& tick : r->ticks) Panel::fillCapsule(painter, tick, colour);
  if (neutralLabel_) {
    painter.setFont(labelFont());
    painter.setPen(colour);
    painter.drawText(r->label, Qt::AlignCenter | Qt::TextSingleLine, *neutralLabel_);
  }
}

}  // namespace tarnivox

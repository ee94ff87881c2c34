/*
 * Adds a step and a choice of track paint to the shared tune slider. The base turns the pointer
 * into a track fraction; the code here turns that into a stepped value and paints either a
 * gradient or the base's filled segment.
 */
#include "Shared/Controls/TuneSlider.hpp"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {
QGradientStops evenlySpaced(const std::vector<QColor>& colours) {
  QGradientStops stops;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // Seven colours lie 1/6 apart; a single one sits at 0, which avoids dividing by zero.
    const double at = colours.size() > 1 ? double(i) / double(colours.size() - 1) : 0;
    stops.append({at, colours[i]});
  }
  return stops;
}
}  // namespace

const TuneSlider::Track& TuneSlider::Track::temperature() {
  static const Track track{QGradientStops{{0, QColor::fromRgbF(1.0f, 0.5f, 0.1f)},
                                          {0.57, QColor(Qt::white)},
                                          {1, QColor::fromRgbF(0.4f, 0.65f, 1.0f)}}};
  return track;
}

const TuneSlider::Track& TuneSlider::Track::hue() {
  // Cyan stands at both ends, so the colours close into a circle.
  static const Track track = between({Panel::cyan(), Panel::blue(), Panel::purple(), Panel::red(), Panel::yellow(),
                                      Panel::green(), Panel::cyan()});
  return track;
}

TuneSlider::Track TuneSlider::Track::between(const std::vector<QColor>& colours) {
  return Track{evenlySpaced(colours)};
}

TuneSlider::TuneSlider(const QString& title, double lower, double upper, std::optional<double> neutral, double step,
                       Track track, QWidget* parent)
    : TuneSliderBase(title, lower, upper, neutral, parent), step_(step), track_(std::move(track)) {}

bool TuneSlider::isChanged() const { return neutral_ && std::abs(value() - *neutral_) > step_ * 0.5; }

double TuneSlider::valueForFraction(double f) const {
  const Pick picked = pick(f);
  // The neutral value is returned unrounded, as it need not be a multiple of the step.
  if (picked.snapped) return picked.value;
  // Multiples count from zero, not from the lower bound: with a step of 0.5, 1.3 becomes 1.5. The
  // step must not be zero.
  return std::round(picked.value / step_) * step_;
}

void TuneSlider::paintTrack(QPainter& painter, const Parts& g) const {
  if (const auto* stops = std::get_if<QGradientStops>(&track_.paint)) {
    const QRectF track(0, g.bar.center().y() - trackHeight / 2, g.bar.width(), trackHeight);
    QLinearGradient gradient(track.left(), 0, track.right(), 0);
    gradient.setStops(*stops);
    Panel::fillCapsule(painter, track, gradient);
    return;
  }
  paintFill(painter, g, std::get<QColor>(track_.paint));
}

}  // namespace tarnivox

#pragma once
// The compact titled slider for tuning one number live: a header row (title, a reset control
// while the value differs from its neutral one, the caller's readout) above a thin track with
// a round thumb. A drag writes on every movement, rounded to the step and snapped to the
// neutral value when close to it.

#include <optional>
#include <variant>
#include <vector>

#include <QColor>
#include <QGradientStops>

#include "Shared/Controls/TuneSliderBase.hpp"

namespace tarnivox {

class TuneSlider : public TuneSliderBase {
  Q_OBJECT

 public:
  // How the track is painted: a coloured segment from the origin to the thumb, or one
  // gradient along the whole track.
  struct Track {
    std::variant<QColor, QGradientStops> paint;

    static Track fill(const QColor& colour) { return Track{colour}; }
    static const Track& temperature();  // warm orange, white a little right of the middle, cool blue
    static const Track& hue();
    // The colours evenly spaced.
    static Track between(const std::vector<QColor>& colours);
  };

  TuneSlider(const QString& title, double lower, double upper, std::optional<double> neutral, double step,
             Track track, QWidget* parent = nullptr);

  std::optional<double> neutral() const { return neutral_; }

  // Whether the value is more than half a step away from the neutral one.
  bool isChanged() const override;
  // The value a drag to track fraction `f` writes: clamped, snapped to the neutral value
  // within 1.5 % of the span, else rounded to a multiple of the step.
  double valueForFraction(double f) const override;

 protected:
  void paintTrack(QPainter& painter, const Parts& g) const override;

 private:
  double step_;
  Track track_;
};

}  // namespace tarnivox

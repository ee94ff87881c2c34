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

#include "Shared/Controls/SliderBase.hpp"

namespace tarnivox {

class SymbolButton;

class TuneSlider : public SliderBase {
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

  // Grids of tune sliders: adaptive columns at least this wide, this far apart.
  struct Columns {
    static constexpr double minimumWidth = 270;
    static constexpr double spacing = 8;
  };

  TuneSlider(const QString& title, double lower, double upper, std::optional<double> neutral, double step,
             Track track, QWidget* parent = nullptr);

  void setReadout(const QString& readout);
  QString readout() const { return readout_; }
  QString title() const { return title_; }
  std::optional<double> neutral() const { return neutral_; }

  // Whether the value is more than half a step away from the neutral one.
  bool isChanged() const;
  // The value a drag to track fraction `f` writes: clamped, snapped to the neutral value
  // within 1.5 % of the span, else rounded to a multiple of the step.
  double valueForFraction(double f) const;

  // Where the parts are, shared by paint and the pointer.
  struct Parts {
    QRectF title;
    QRectF reset;
    QRectF readout;
    QRectF bar;
    double trackWidth;  // the thumb's centre runs from 8 to 8 + trackWidth
  };
  Parts parts() const;
  double thumbCentre(double fraction) const { return fraction * parts().trackWidth + thumbSize / 2; }

  // At least as wide as the header row needs to show the title whole beside the readout and
  // the reset control, so that a layout never cuts the title short.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr double titlePoints = 12;
  static constexpr double readoutPoints = 11.5;
  static constexpr double barHeight = 16;
  static constexpr double thumbSize = 16;
  static constexpr double thumbShadowRoom = 3;
  static constexpr double trackHeight = 6;
  static constexpr double headerSpacing = 4;
  static constexpr double headerGap = 6;
  static constexpr double snapShare = 0.015;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void valueDidChange(double previous) override;

 private:
  double headerHeight() const;
  int headerWidth() const;
  QFont readoutFont() const;
  void dragTo(double x);
  void placeReset();
  void paintTrack(QPainter& painter, const Parts& g) const;

  QString title_;
  std::optional<double> neutral_;
  double step_;
  Track track_;
  QString readout_;
  SymbolButton* reset_;
  bool pressed_ = false;
};

}  // namespace tarnivox

#pragma once
// What the titled tune sliders share: a header row (title, a reset control while the value
// differs from its neutral one, the caller's readout) above a 16-point bar with a thin track,
// the neutral marker and a round thumb, and the pointer that drags along it. Each slider
// brings its own rules: when the value counts as changed, what a position on the track writes,
// how the track is painted, and what it draws below the bar.

#include <optional>

#include "Shared/Controls/SliderBase.hpp"

namespace tarnivox {

class SymbolButton;

class TuneSliderBase : public SliderBase {
  Q_OBJECT

 public:
  // Grids of tune sliders: adaptive columns at least this wide, this far apart.
  struct Columns {
    static constexpr double minimumWidth = 270;
    static constexpr double spacing = 8;
  };

  void setReadout(const QString& readout);
  // The value the reset goes back to and drags snap to; it may follow the caller's model.
  void setNeutral(std::optional<double> neutral);
  QString readout() const { return readout_; }
  QString title() const { return title_; }

  // Whether the value differs enough from the neutral one to offer the reset and stress the
  // readout.
  virtual bool isChanged() const = 0;
  // The value a press or drag at track fraction `f` writes.
  virtual double valueForFraction(double f) const = 0;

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
  TuneSliderBase(const QString& title, double lower, double upper, std::optional<double> neutral,
                 QWidget* parent);

  // The value at track fraction `f` (clamped to 0...1), and whether it was snapped to the
  // neutral value because it lay within 1.5 % of the span of it.
  struct Pick {
    double value;
    bool snapped;
  };
  Pick pick(double f) const;

  // Keeps `height` points below the bar for what the slider draws there.
  void reserveBelowBar(double height);

  // The background track with the coloured segment from the neutral value (else the lower
  // bound) to the thumb.
  void paintFill(QPainter& painter, const Parts& g, const QColor& colour) const;
  virtual void paintTrack(QPainter& painter, const Parts& g) const = 0;
  virtual void paintBelowBar(QPainter& /*painter*/, const Parts& /*g*/) const {}

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void valueDidChange(double previous) override;

  std::optional<double> neutral_;

 private:
  double headerHeight() const;
  int headerWidth() const;
  QFont readoutFont() const;
  void dragTo(double x);
  void placeReset();

  QString title_;
  QString readout_;
  SymbolButton* reset_;
  bool pressed_ = false;
};

}  // namespace tarnivox

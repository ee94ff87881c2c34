#pragma once
// The titled slider whose caller applies the value once, when the user lets go: the smooth
// display scale, the picture shrink of underscan. While dragging it writes the raw value (no
// step) through `edited`, so a readout or a preview follows the pointer; at the end of the
// change it runs `onRelease`. It always has a neutral value: the fill runs from it to the
// thumb, a drag close to it snaps to it, and the reset control returns to it. Tick marks and
// a small label under the neutral position can sit in a row below the bar.

#include <functional>
#include <optional>
#include <vector>

#include "Shared/Controls/TuneSliderBase.hpp"

namespace tarnivox {

class ReleaseTuneSlider : public TuneSliderBase {
  Q_OBJECT

 public:
  ReleaseTuneSlider(const QString& title, double lower, double upper, double neutral,
                    std::optional<QString> neutralLabel, std::vector<double> marks, QWidget* parent = nullptr);

  // Called when the user has finished a change: a drag let go (once per drag, changed or
  // not), the reset (after it wrote the neutral value), an assistive set, an arrow key let go.
  std::function<void()> onRelease;

  double neutral() const { return *neutral_; }

  // Whether the value is more than a thousandth of the span away from the neutral one.
  bool isChanged() const override;
  // The value a drag to track fraction `f` writes: clamped, snapped to the neutral value
  // within 1.5 % of the span, else the raw value.
  double valueForFraction(double f) const override;
  // The readout.
  QString valueText() const override { return readout(); }

  // The row under the bar, shared by paint and tests; absent without marks and label.
  struct TickRow {
    QRectF row;
    std::vector<QRectF> ticks;  // one per mark
    QRectF label;               // empty without a neutral label
  };
  std::optional<TickRow> tickRow() const;

  static constexpr double tickWidth = 1.5;
  static constexpr double tickHeight = 4;
  static constexpr double labelPoints = 9;
  static constexpr double labelCentre = 11;  // from the top of the row
  static constexpr double rowSpacing = 4;
  static constexpr double rowHeightWithLabel = 16;

 protected:
  void paintTrack(QPainter& painter, const Parts& g) const override;
  void paintBelowBar(QPainter& painter, const Parts& g) const override;
  void editFinished() override;

 private:
  std::optional<QString> neutralLabel_;
  std::vector<double> marks_;
};

}  // namespace tarnivox

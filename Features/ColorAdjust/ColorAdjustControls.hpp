#pragma once
// The colour section of one display: a grid of ready-made looks, a reset while the colours
// are changed, an optional Night Shift block, and "Точная настройка" with fine sliders for
// white point, gamma and contrast, an invert switch and a group for the caller's own controls.
// It keeps no adjustment of its own: every change goes to the ColorAdjustModel, and every
// change of the model (from anywhere, a colour peer included) redraws it.

#include <vector>

#include <QWidget>

#include "Entities/ColorAdjust/ColorAdjustment.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Controls/TuneSlider.hpp"

class QLabel;

namespace tarnivox {

class ColorAdjustModel;
class LinkButton;
class LookTile;
class PanelChip;
class PanelDisclosureGroup;

class ColorAdjustControls : public QWidget {
  Q_OBJECT

 public:
  // `model` may be null; without it, or when it cannot adjust the display, the section shows
  // nothing. The section takes `nightShift` (the Night Shift block, shown when given) and
  // `more` (put in the "Профиль экрана" group); either may be null.
  ColorAdjustControls(DisplayID display, ColorAdjustModel* model, QWidget* nightShift, QWidget* more,
                      QWidget* parent = nullptr);

  // Whether the section shows its controls at all.
  bool isOffered() const { return offered_; }
  const std::vector<LookTile*>& lookTiles() const { return tiles_; }
  LinkButton* resetButton() const { return reset_; }
  QLabel* caption() const { return caption_; }
  TuneSlider* temperatureSlider() const { return fine_.empty() ? nullptr : fine_[0].slider; }
  TuneSlider* gammaSlider() const { return fine_.empty() ? nullptr : fine_[1].slider; }
  TuneSlider* contrastSlider() const { return fine_.empty() ? nullptr : fine_[2].slider; }
  PanelChip* invertSwitch() const { return invert_; }
  PanelDisclosureGroup* fineTuning() const { return fineTuning_; }
  // How far the reset button and the caption are shown: 0 hidden, 1 fully there.
  double changedShare() const;

  static constexpr int spacing = 8;
  static constexpr int lookRowSpacing = 10;
  static constexpr double revealResponse = 0.2;
  static constexpr double revealDamping = 0.85;

 private:
  using Field = double ColorAdjustment::*;
  using Readout = QString (*)(double);
  // A fine slider and the field of the adjustment it shows and changes.
  struct Fine {
    TuneSlider* slider;
    Field field;
    Readout readout;
  };

  void build(QWidget* nightShift, QWidget* more);
  TuneSlider* slider(const QString& title, Field field, ClosedRange<double> range, double step,
                     TuneSlider::Track track, Readout readout);
  void write(Field field, double value);
  void reflect();
  void reveal();

  DisplayID display_;
  ColorAdjustModel* model_;
  bool offered_ = false;
  std::vector<LookTile*> tiles_;
  LinkButton* reset_ = nullptr;
  QLabel* caption_ = nullptr;
  QWidget* resetRow_ = nullptr;
  QWidget* captionRow_ = nullptr;
  std::vector<Fine> fine_;
  PanelChip* invert_ = nullptr;
  PanelDisclosureGroup* fineTuning_ = nullptr;
  AnimatedValue changed_;  // 0 neutral, 1 changed
};

}  // namespace tarnivox

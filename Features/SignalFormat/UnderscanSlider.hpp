#pragma once
// Shrinks the picture of one display inside its panel, for televisions that crop the edges:
// a slider of how much smaller, beside a small television that previews it. The display's
// underscan changes only when the user lets go. Shows nothing without a model or for a display
// that reports no underscan.

#include <optional>

#include <QPointer>
#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/SignalFormat/Underscan.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QHBoxLayout;

namespace tarnivox {

class ReleaseTuneSlider;
class SignalFormatModel;

class UnderscanSlider : public QWidget {
  Q_OBJECT

 public:
  UnderscanSlider(DisplayID display, SignalFormatModel* model, QWidget* parent = nullptr);

  // "−5 %": a minus sign always, the shrink in whole percent.
  static QString readout(double shrink);

  ReleaseTuneSlider* slider() const { return slider_; }
  // The picture scale the preview shows.
  double pictureScale() const;

  static constexpr int spacing = 12;
  static constexpr QSizeF televisionSize{64, 36};
  static constexpr double televisionRadius = 3;
  static constexpr double televisionOutline = 1.5;
  static constexpr double outlineOpacity = 0.4;

 private:
  class Television;

  void reflectModel();
  double shownShrink() const;

  DisplayID display_;
  QPointer<SignalFormatModel> model_;
  SelfHiding hiding_{*this};
  QHBoxLayout* row_ = nullptr;
  Television* television_ = nullptr;
  ReleaseTuneSlider* slider_ = nullptr;
  std::optional<Underscan::Range> sliderRange_;  // the bounds the slider was built for
  std::optional<double> dragged_;                // the shrink while the user drags, until release
};

}  // namespace tarnivox

#pragma once
// The deep dim control of one display, under its brightness slider: a capsule slider of the
// depth with a caption that names it and shows the depth. Shown where deep dim applies to the
// display's backend, and always while the display is in deep dim, so that it can be left.

#include <optional>

#include <QWidget>

#include "Entities/Brightness/BrightnessBackend.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QLabel;

namespace tarnivox {

class CapsuleSlider;
class DeepDimModel;
class NumericText;

class DeepDimSlider : public QWidget {
  Q_OBJECT

 public:
  DeepDimSlider(DisplayID display, std::optional<BrightnessBackend> backend, DeepDimModel& model,
                QWidget* parent = nullptr);

  CapsuleSlider* slider() const { return slider_; }
  // The caption as shown, for tests.
  QString captionText() const;
  static constexpr double sliderHeight = 30;
  static constexpr int rowSpacing = 6;

 private:
  bool isOffered() const;
  void reflectModel();

  DisplayID display_;
  std::optional<BrightnessBackend> backend_;
  DeepDimModel& model_;
  CapsuleSlider* slider_;
  QLabel* title_;
  NumericText* percent_;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox

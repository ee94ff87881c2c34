#pragma once
// A monitor's contrast over DDC/CI as a small capsule slider with the half-filled circle, for
// the desk inspector's contrast row. Draws nothing without a model or while the monitor
// reports no contrast.

#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Shared/Controls/SelfHiding.hpp"

namespace tarnivox {

class CapsuleSlider;
class DDCControlsModel;

class ContrastSlider : public QWidget {
  Q_OBJECT

 public:
  ContrastSlider(DisplayID display, DDCControlsModel* model, QWidget* parent = nullptr);

  CapsuleSlider* slider() const { return slider_; }

  static constexpr double sliderHeight = 18;
  static constexpr int sliderWidth = 96;

 private:
  void sync();

  DisplayID display_;
  DDCControlsModel* model_;
  CapsuleSlider* slider_ = nullptr;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox

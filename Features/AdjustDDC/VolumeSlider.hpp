#pragma once
// A monitor's own loudspeaker volume over DDC/CI: a capsule slider (a crossed-out speaker while
// muted) over a caption with "Громкость" and the volume in percent. Draws nothing and takes no
// space without a model or while the monitor reports no volume.

#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QLabel;

namespace tarnivox {

class CapsuleSlider;
class DDCControlsModel;
class NumericText;

class VolumeSlider : public QWidget {
  Q_OBJECT

 public:
  VolumeSlider(DisplayID display, DDCControlsModel* model, QWidget* parent = nullptr);

  CapsuleSlider* slider() const { return slider_; }
  NumericText* readout() const { return readout_; }
  QString symbol() const;

  static constexpr double sliderHeight = 22;

 private:
  void sync();

  DisplayID display_;
  DDCControlsModel* model_;
  CapsuleSlider* slider_ = nullptr;
  NumericText* readout_ = nullptr;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
